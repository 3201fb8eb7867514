# cmake -DSOURCE_DIR=<project> -P CheckLayers.cmake
#
# Fails when a source of src/ includes a header of a layer above its own, or
# when a layer's CMakeLists links a layer above its own: calls go one way,
# app -> frames -> dialogs -> widgets -> dataservice -> isolation ->
# configfiles -> odbc -> connstr. Fails too when a layer below widgets links
# Qt Widgets or Qt Gui: they hold no window, and the connection-test child
# built from them must not load either.
cmake_policy(VERSION 3.16)
set(layers connstr odbc configfiles isolation dataservice widgets dialogs frames app)
set(without_gui connstr odbc configfiles isolation dataservice)
set(violations "")

function(rank_of layer out)
  list(FIND layers ${layer} rank)
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

foreach(layer IN LISTS layers)
  rank_of(${layer} own_rank)
  file(GLOB sources "${SOURCE_DIR}/src/${layer}/*.h" "${SOURCE_DIR}/src/${layer}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^#include \"[a-z]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([a-z]+)/.*" "\\1" included "${line}")
      rank_of(${included} rank)
      if(rank GREATER own_rank)
        list(APPEND violations "${source}: ${line}")
      endif()
    endforeach()
  endforeach()

  set(lists "${SOURCE_DIR}/src/${layer}/CMakeLists.txt")
  if(NOT EXISTS "${lists}")
    continue()
  endif()
  file(READ "${lists}" text)
  # Every link list: the LIBS of quorin_add_layer and each
  # target_link_libraries(...), up to its closing parenthesis.
  string(REGEX MATCHALL "(LIBS|target_link_libraries\\()[^)]*\\)" links "${text}")
  foreach(link IN LISTS links)
    string(REGEX MATCHALL "quorin_[a-z_]+|Qt6::[A-Za-z]+" names "${link}")
    foreach(name IN LISTS names)
      if(name MATCHES "^quorin_([a-z]+)$")
        rank_of(${CMAKE_MATCH_1} rank)
        if(rank GREATER own_rank)
          list(APPEND violations "${lists}: links ${name}, a layer above")
        endif()
      elseif(name MATCHES "^Qt6::(Widgets|Gui)$" AND layer IN_LIST without_gui)
        list(APPEND violations "${lists}: links ${name}, which ${layer} must not")
      endif()
    endforeach()
  endforeach()
endforeach()
if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "Layering broken:\n${text}")
endif()
message(STATUS "Every include and every link goes to the same layer or a lower one; no Widgets or Gui below widgets")
