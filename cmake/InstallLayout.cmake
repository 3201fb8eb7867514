# Where the installed program finds its helper programs. One fact, used by the
# install rules and, through the generated header InstallLayout.h, by the
# program itself: the helpers' folder relative to the program's own folder,
# so that the program finds them wherever the tree was installed (a package,
# a --prefix, a temporary root) and no search path decides which program it
# starts.
include(GNUInstallDirs)

if(APPLE)
  # Inside the application bundle, beside the executable (Contents/MacOS).
  set(QUORIN_HELPER_FOLDER_FROM_PROGRAM ".")
else()
  set(QUORIN_HELPER_INSTALL_DIR "${CMAKE_INSTALL_LIBEXECDIR}/quorin-odbc-admin")
  cmake_path(ABSOLUTE_PATH QUORIN_HELPER_INSTALL_DIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
             OUTPUT_VARIABLE helper_folder)
  file(RELATIVE_PATH QUORIN_HELPER_FOLDER_FROM_PROGRAM "${CMAKE_INSTALL_FULL_BINDIR}" "${helper_folder}")
endif()

add_library(quorin_install_layout INTERFACE)
target_include_directories(quorin_install_layout INTERFACE "${PROJECT_BINARY_DIR}/generated")
configure_file("${CMAKE_CURRENT_LIST_DIR}/InstallLayout.h.in"
               "${PROJECT_BINARY_DIR}/generated/InstallLayout.h" @ONLY)
