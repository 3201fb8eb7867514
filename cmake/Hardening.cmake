# The hardening Debian's dpkg-buildflags gives a package (bookworm, with
# hardening=+all): fortified libc calls, stack protector, format checks,
# read-only relocations bound at start-up. Position-independent executables
# come from the compiler's default and CMAKE_POSITION_INDEPENDENT_CODE.
#
# _FORTIFY_SOURCE needs an optimising build, so Debug (and the sanitizer
# build, which does not use this target) goes without.
add_library(quorin_hardening INTERFACE)
set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
target_compile_options(quorin_hardening INTERFACE
  "$<${optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
  -fstack-protector-strong -Wformat -Werror=format-security)
if(NOT APPLE)
  target_link_options(quorin_hardening INTERFACE "LINKER:-z,relro,-z,now")
endif()
