# quorin_add_layer(<name> SOURCES <files...> LIBS <targets...>)
#
# One static library per layer of src/. Every layer exports the one include
# root src/, so a header is always named with its layer
# ("dataservice/DSClasses.h") and an include of a layer above shows at the
# include line. LIBS are the layers (and Qt modules) directly below.
function(quorin_add_layer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC quorin_settings ${ARG_LIBS})
endfunction()
