# Installation and packages of the desktop application: the programs, the
# freedesktop menu entry, AppStream file and icons, the documents Debian asks
# for, a Debian package on Linux and an application bundle on macOS. The
# access-layer-only build has no application to ship.
if(QUORIN_ACCESS_LAYER_ONLY)
  return()
endif()

include(GNUInstallDirs)

set(QUORIN_APP_TARGET quorin-odbc-admin)
set(QUORIN_PACKAGE_NAME quorin-odbc-admin)
set(QUORIN_PRODUCT_ICON "${PROJECT_SOURCE_DIR}/assets/product.png")
# The product picture as drawn; the icon theme's pictures are made from it.
set(QUORIN_PRODUCT_SVG "${PROJECT_SOURCE_DIR}/assets/product.svg")
set(QUORIN_ICON_SIZES 48 64 128 256)
set(QUORIN_PACKAGE_SUMMARY "Maintain iODBC data sources and view installed ODBC drivers")
set(QUORIN_MAINTAINER "Quorin <support@quorin.example>")
set(QUORIN_HOMEPAGE "https://www.quorin.example/odbcadmin")
# Reverse of the maker's host, a name under the reserved .example domain: the
# macOS bundle identifier and the AppStream component id.
set(QUORIN_APP_ID "example.quorin.odbcadmin")
# The day of this version's entry in packaging/debian/changelog.
set(QUORIN_RELEASE_DATE "2026-12-17")
# The repository's files as the web serves them, under the product's home page.
set(QUORIN_SCREENSHOT_URL "${QUORIN_HOMEPAGE}/raw/main/docs/screenshots")

# The application bundle: Info.plist values, the icon made from the product
# picture with the system's own image tools, and the Qt frameworks copied in
# at install time so that the bundle runs on a machine without Qt.
function(quorin_make_macos_bundle)
  set(QUORIN_BUNDLE_NAME "Quorin ODBC Administrator")
  set(QUORIN_BUNDLE_EXECUTABLE "Quorin ODBC Administrator")
  set(QUORIN_BUNDLE_IDENTIFIER "${QUORIN_APP_ID}")
  set(QUORIN_BUNDLE_ICON "quorin-odbc-admin.icns")
  # The deployment target itself is chosen at configure time with
  # -DCMAKE_OSX_DEPLOYMENT_TARGET; Qt 6 needs macOS 11 or later.
  set(QUORIN_MACOS_MINIMUM "${CMAKE_OSX_DEPLOYMENT_TARGET}")
  if(NOT QUORIN_MACOS_MINIMUM)
    set(QUORIN_MACOS_MINIMUM "11.0")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/macos/Info.plist.in
                 ${CMAKE_BINARY_DIR}/packaging/Info.plist @ONLY)

  set(iconset ${CMAKE_BINARY_DIR}/packaging/quorin-odbc-admin.iconset)
  set(icns ${CMAKE_BINARY_DIR}/packaging/${QUORIN_BUNDLE_ICON})
  add_custom_command(OUTPUT ${icns}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${iconset}
    COMMAND sips -z 16 16 ${QUORIN_PRODUCT_ICON} --out ${iconset}/icon_16x16.png
    COMMAND sips -z 32 32 ${QUORIN_PRODUCT_ICON} --out ${iconset}/icon_16x16@2x.png
    COMMAND sips -z 32 32 ${QUORIN_PRODUCT_ICON} --out ${iconset}/icon_32x32.png
    COMMAND ${CMAKE_COMMAND} -E copy ${QUORIN_PRODUCT_ICON} ${iconset}/icon_32x32@2x.png
    COMMAND iconutil -c icns ${iconset} -o ${icns}
    DEPENDS ${QUORIN_PRODUCT_ICON}
    VERBATIM)
  add_custom_target(quorin_bundle_icon ALL DEPENDS ${icns})

  set_target_properties(${QUORIN_APP_TARGET} PROPERTIES
    MACOSX_BUNDLE TRUE
    OUTPUT_NAME "${QUORIN_BUNDLE_EXECUTABLE}"
    MACOSX_BUNDLE_INFO_PLIST ${CMAKE_BINARY_DIR}/packaging/Info.plist
    MACOSX_BUNDLE_BUNDLE_NAME "${QUORIN_BUNDLE_NAME}"
    MACOSX_BUNDLE_GUI_IDENTIFIER "${QUORIN_BUNDLE_IDENTIFIER}"
    MACOSX_BUNDLE_ICON_FILE "${QUORIN_BUNDLE_ICON}"
    MACOSX_BUNDLE_BUNDLE_VERSION "${PROJECT_VERSION}"
    MACOSX_BUNDLE_SHORT_VERSION_STRING "${PROJECT_VERSION}"
    MACOSX_BUNDLE_COPYRIGHT "${QUORIN_COPYRIGHT}")
  install(TARGETS ${QUORIN_APP_TARGET} BUNDLE DESTINATION .)
  # Test Connection's child program and the installer's writer, beside the
  # executable they serve.
  install(TARGETS quorin-odbc-connection-test quorin-odbc-installer-writer
          RUNTIME DESTINATION "${QUORIN_BUNDLE_EXECUTABLE}.app/Contents/MacOS")
  install(FILES ${icns} DESTINATION "${QUORIN_BUNDLE_EXECUTABLE}.app/Contents/Resources")
  qt_generate_deploy_app_script(TARGET ${QUORIN_APP_TARGET}
    OUTPUT_SCRIPT deploy_script
    NO_UNSUPPORTED_PLATFORM_ERROR)
  install(SCRIPT ${deploy_script})
endfunction()

# gzip -9n, as Debian wants documentation and manual pages: best compression,
# no file name or time stamp, so that the same input gives the same package.
# DEPENDS names what Source is made by, if anything.
function(quorin_gzip Source Output)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  string(REGEX REPLACE "\\.gz$" "" plain "${Output}")
  add_custom_command(OUTPUT "${Output}"
    COMMAND ${CMAKE_COMMAND} -E copy "${Source}" "${plain}"
    COMMAND gzip -9nf "${plain}"
    DEPENDS "${Source}" ${ARG_DEPENDS}
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY QUORIN_PACKAGE_FILES "${Output}")
endfunction()

# The programs: the one users start, on PATH; Test Connection's child and the
# installer's writer in the helper folder, off PATH
# (cmake/InstallLayout.cmake), where the program looks for them.
function(quorin_install_linux_programs)
  install(TARGETS ${QUORIN_APP_TARGET} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(TARGETS quorin-odbc-connection-test quorin-odbc-installer-writer
          RUNTIME DESTINATION ${QUORIN_HELPER_INSTALL_DIR})
  # Stripping keeps the compiler's ident (.comment) and .note, which Debian's
  # own stripping removes too.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program ${CMAKE_INSTALL_BINDIR}/${QUORIN_APP_TARGET}
                      ${QUORIN_HELPER_INSTALL_DIR}/quorin-odbc-connection-test
                      ${QUORIN_HELPER_INSTALL_DIR}/quorin-odbc-installer-writer)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program}\"
                        COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()")
endfunction()

# The menu entry, the AppStream description software centres show, and the
# icon at the sizes desktops ask for, drawn from the scalable picture.
function(quorin_install_linux_desktop_files)
  set(out ${CMAKE_BINARY_DIR}/packaging)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/quorin-odbc-admin.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  set(QUORIN_APPSTREAM_ID "${QUORIN_APP_ID}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/${QUORIN_APP_ID}.metainfo.xml.in
                 ${out}/${QUORIN_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${out}/${QUORIN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  find_program(QUORIN_RSVG_CONVERT rsvg-convert REQUIRED)
  set(theme ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES ${QUORIN_PRODUCT_SVG} DESTINATION ${theme}/scalable/apps
          RENAME quorin-odbc-admin.svg)
  foreach(size IN LISTS QUORIN_ICON_SIZES)
    set(png ${out}/icons/${size}/quorin-odbc-admin.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/icons/${size}
      COMMAND ${QUORIN_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${QUORIN_PRODUCT_SVG}
      DEPENDS ${QUORIN_PRODUCT_SVG}
      VERBATIM)
    set_property(GLOBAL APPEND PROPERTY QUORIN_PACKAGE_FILES ${png})
    install(FILES ${png} DESTINATION ${theme}/${size}x${size}/apps)
  endforeach()
endfunction()

# What Debian asks of every package beside the programs: the copyright file
# (machine-readable), the changelog and a manual page for the program on PATH;
# and lintian's overrides.
function(quorin_install_linux_documents)
  set(out ${CMAKE_BINARY_DIR}/packaging)
  set(docs ${CMAKE_INSTALL_DATADIR}/doc/${QUORIN_PACKAGE_NAME})
  string(REGEX REPLACE "^Copyright \\(c\\) ([^.]+)\\..*$" "\\1"
         QUORIN_COPYRIGHT_YEARS_AND_HOLDER "${QUORIN_COPYRIGHT}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in ${out}/copyright @ONLY)
  install(FILES ${out}/copyright DESTINATION ${docs})
  quorin_gzip(${PROJECT_SOURCE_DIR}/packaging/debian/changelog ${out}/changelog.gz)
  install(FILES ${out}/changelog.gz DESTINATION ${docs})
  # The lintian tags kept on purpose, each with its reason.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${QUORIN_PACKAGE_NAME})

  # The manual page is generated from the program's own option table. Its
  # tests and scripts/package.sh read from the cache whether there is one.
  if(TARGET quorin_manpage)
    quorin_gzip(${CMAKE_BINARY_DIR}/man/quorin-odbc-admin.1 ${out}/man/quorin-odbc-admin.1.gz
                DEPENDS quorin_manpage)
    install(FILES ${out}/man/quorin-odbc-admin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    set(QUORIN_HAS_MANPAGE ON CACHE INTERNAL "The package holds a manual page")
  else()
    set(QUORIN_HAS_MANPAGE OFF CACHE INTERNAL "The package holds a manual page")
  endif()
endfunction()

if(APPLE)
  quorin_make_macos_bundle()
else()
  quorin_install_linux_programs()
  quorin_install_linux_desktop_files()
  quorin_install_linux_documents()
endif()
# Everything the install rules take: "cmake --build --target
# quorin_install_tree" before "cmake --install" or cpack.
get_property(package_files GLOBAL PROPERTY QUORIN_PACKAGE_FILES)
add_custom_target(quorin_install_tree ALL DEPENDS ${package_files})
add_dependencies(quorin_install_tree ${QUORIN_APP_TARGET} quorin-odbc-connection-test
                 quorin-odbc-installer-writer)

set(CPACK_PACKAGE_NAME ${QUORIN_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "Quorin")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${QUORIN_PACKAGE_SUMMARY}")
set(CPACK_PACKAGE_DESCRIPTION
    "Quorin ODBC Administrator is a desktop program for the ODBC configuration of
a machine on top of the iODBC driver manager: it lists, adds, configures and
removes user and system data sources (odbc.ini), tests their connections and
lists the drivers registered in odbcinst.ini. iODBC lists a driver only when
odbcinst.ini names it in its [ODBC Drivers] section with its full library path.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${QUORIN_HOMEPAGE}")
set(CPACK_PACKAGE_CONTACT "${QUORIN_MAINTAINER}")
set(CPACK_STRIP_FILES TRUE)

if(APPLE)
  set(CPACK_GENERATOR DragNDrop)
  set(CPACK_DMG_VOLUME_NAME "Quorin ODBC Administrator")
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORIN_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION database)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The libraries the programs link come from the shared-library scan
  # (dpkg-shlibdeps), with the versions they need. The Qt platform plugins and
  # the iODBC libraries are opened at run time, so the scan cannot see them:
  # they, and only they, are named here.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libiodbc2")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Qt's own texts (Yes, No in message boxes) in the user's language.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libsqliteodbc, odbc-postgresql")
endif()

include(CPack)

if(BUILD_TESTING)
  add_subdirectory(${PROJECT_SOURCE_DIR}/packaging/tests ${CMAKE_BINARY_DIR}/packaging/tests)
endif()
