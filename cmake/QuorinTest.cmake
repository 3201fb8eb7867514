# quorin_add_test(<name> SOURCES <files...> LIBS <targets...> [DEPENDS <targets...>]
#                 [TIMEOUT <seconds>] [GUI])
#
# Declares one QtTest executable and registers it with ctest. Every test runs
# through RunIsolated.sh: HOME, the driver managers' file variables and the
# XDG folders point into a temporary folder of its own, and the test fails
# when the machine's own ODBC files changed while it ran. GUI tests
# (those that make widgets) run on the offscreen platform, so no display is
# needed, and carry the ctest label "gui" (ctest -L gui / -LE gui).
set(QUORIN_RUN_ISOLATED ${CMAKE_CURRENT_LIST_DIR}/RunIsolated.sh)

function(quorin_add_isolated_test name)
  add_test(NAME ${name} COMMAND sh ${QUORIN_RUN_ISOLATED} ${ARGN})
endfunction()

function(quorin_add_test name)
  cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE quorin_settings Qt6::Test quorin_testsupport ${ARG_LIBS})
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  quorin_add_isolated_test(${name} $<TARGET_FILE:${name}>)
  set(env "QUORIN_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}")
  set(labels "")
  if(ARG_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
    list(APPEND labels gui)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${ARG_TIMEOUT})
  if(labels)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
  endif()
endfunction()
