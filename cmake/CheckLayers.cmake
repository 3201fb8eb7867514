# cmake -DSOURCE_DIR=<project> -P CheckLayers.cmake
#
# Fails when a source of src/ includes a header of a layer above its own:
# calls go one way, app -> frames -> dialogs -> widgets -> dataservice ->
# isolation -> configfiles -> odbc -> connstr.
set(layers connstr odbc configfiles isolation dataservice widgets dialogs frames app)
set(violations "")
foreach(layer IN LISTS layers)
  list(FIND layers ${layer} own_rank)
  file(GLOB sources "${SOURCE_DIR}/src/${layer}/*.h" "${SOURCE_DIR}/src/${layer}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^#include \"[a-z]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([a-z]+)/.*" "\\1" included "${line}")
      list(FIND layers ${included} rank)
      if(rank GREATER own_rank)
        list(APPEND violations "${source}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "Includes of a layer above:\n${text}")
endif()
message(STATUS "Every include goes to the same layer or a lower one")
