# Installation and packages of the desktop application: the executable, its
# freedesktop menu entry and icon, a Debian package on Linux and an application
# bundle on macOS. The access-layer-only build has no application to ship.
if(QUORIN_ACCESS_LAYER_ONLY)
  return()
endif()

include(GNUInstallDirs)

set(QUORIN_APP_TARGET quorin-odbc-admin)
set(QUORIN_PRODUCT_ICON "${PROJECT_SOURCE_DIR}/assets/product.png")
set(QUORIN_PACKAGE_SUMMARY "Maintain iODBC data sources and view installed ODBC drivers")
set(QUORIN_MAINTAINER "Quorin <support@quorin.example>")
set(QUORIN_HOMEPAGE "https://www.quorin.example/odbcadmin")

# The application bundle: Info.plist values, the icon made from the product
# picture with the system's own image tools, and the Qt frameworks copied in
# at install time so that the bundle runs on a machine without Qt.
function(quorin_make_macos_bundle)
  set(QUORIN_BUNDLE_NAME "Quorin ODBC Administrator")
  set(QUORIN_BUNDLE_EXECUTABLE "Quorin ODBC Administrator")
  # Reverse of the maker's host, a name under the reserved .example domain.
  set(QUORIN_BUNDLE_IDENTIFIER "example.quorin.odbcadmin")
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
  # Test Connection's child program, beside the executable it serves.
  install(TARGETS quorin-odbc-connection-test
          RUNTIME DESTINATION "${QUORIN_BUNDLE_EXECUTABLE}.app/Contents/MacOS")
  install(FILES ${icns} DESTINATION "${QUORIN_BUNDLE_EXECUTABLE}.app/Contents/Resources")
  qt_generate_deploy_app_script(TARGET ${QUORIN_APP_TARGET}
    OUTPUT_SCRIPT deploy_script
    NO_UNSUPPORTED_PLATFORM_ERROR)
  install(SCRIPT ${deploy_script})
endfunction()

if(APPLE)
  quorin_make_macos_bundle()
else()
  # Test Connection's child program goes beside the program, which looks for
  # it in its own folder.
  install(TARGETS ${QUORIN_APP_TARGET} quorin-odbc-connection-test
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/quorin-odbc-admin.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  # The icon theme looks the picture up by the desktop entry's Icon name.
  install(FILES ${QUORIN_PRODUCT_ICON}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps
          RENAME quorin-odbc-admin.png)
endif()

set(CPACK_PACKAGE_NAME quorin-odbc-admin)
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
  # The Qt platform plugins and the iODBC libraries are opened at run time,
  # so the shared-library scan below cannot see them: they are named here.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libqt6widgets6, libqt6gui6, libqt6core6, qt6-qpa-plugins, libiodbc2")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libsqliteodbc, odbc-postgresql")
endif()

include(CPack)

if(BUILD_TESTING)
  add_subdirectory(${PROJECT_SOURCE_DIR}/packaging/tests ${CMAKE_BINARY_DIR}/packaging/tests)
endif()
