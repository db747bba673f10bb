# The tag writer's layers as libraries, and the build step that keeps their
# includes running down.
#
# corvid_layer(<name> [USES <layer>...] SOURCES <file>...)
#   Makes the static library corvid_<name> from its sources and headers
#   (relative to the calling folder; listed one by one, so that a new file
#   is a deliberate line) and links it to the layers below it that it uses.
#   A layer may include its own files and those of every layer it uses,
#   directly or through another: the same graph decides what links and what
#   may be included.
#
# corvid_layer_check()
#   Called once every layer is declared: adds the step, run before any layer
#   compiles, that reads each listed file's `#include "..."` lines and fails
#   the build on one that names a file of a layer the file's own layer may
#   not use (cmake/check_layers.cmake), or on a file under tag_writer/ that
#   no layer lists.

function(corvid_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;SOURCES")
  if(NOT arg_SOURCES)
    message(FATAL_ERROR "corvid_layer(${name}): no SOURCES")
  endif()
  list(TRANSFORM arg_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)

  add_library(corvid_${name} STATIC ${arg_SOURCES})
  target_link_libraries(corvid_${name} PRIVATE corvid_warnings)
  set(may_use ${name})
  foreach(used IN LISTS arg_USES)
    if(NOT TARGET corvid_${used})
      message(FATAL_ERROR "corvid_layer(${name}): layer ${used} is not declared yet (declare the lower layers first)")
    endif()
    target_link_libraries(corvid_${name} PUBLIC corvid_${used})
    get_property(below GLOBAL PROPERTY CORVID_LAYER_${used}_MAY_USE)
    list(APPEND may_use ${below})
  endforeach()
  list(REMOVE_DUPLICATES may_use)
  add_dependencies(corvid_${name} corvid_layer_check)

  set_property(GLOBAL APPEND PROPERTY CORVID_LAYERS ${name})
  set_property(GLOBAL PROPERTY CORVID_LAYER_${name}_MAY_USE ${may_use})
  set_property(GLOBAL PROPERTY CORVID_LAYER_${name}_FILES ${arg_SOURCES})
endfunction()

# Files that belong to a layer without being compiled into its library (the
# entry point, compiled into the executable): checked as that layer's files.
function(corvid_layer_files name)
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set_property(GLOBAL APPEND PROPERTY CORVID_LAYER_${name}_FILES ${ARGN})
endfunction()

function(corvid_layer_check)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "ROOT" "")
  get_property(layers GLOBAL PROPERTY CORVID_LAYERS)
  set(config "set(CORVID_ROOT [==[${arg_ROOT}]==])\nset(CORVID_LAYERS ${layers})\n")
  set(all_files)
  foreach(layer IN LISTS layers)
    get_property(files GLOBAL PROPERTY CORVID_LAYER_${layer}_FILES)
    get_property(may_use GLOBAL PROPERTY CORVID_LAYER_${layer}_MAY_USE)
    string(APPEND config "set(CORVID_LAYER_${layer}_FILES [==[${files}]==])\n")
    string(APPEND config "set(CORVID_LAYER_${layer}_MAY_USE ${may_use})\n")
    list(APPEND all_files ${files})
  endforeach()
  set(config_file ${CMAKE_BINARY_DIR}/corvid_layers.cmake)
  file(CONFIGURE OUTPUT ${config_file} CONTENT "${config}" @ONLY)

  set(stamp ${CMAKE_BINARY_DIR}/corvid_layer_check.stamp)
  set(script ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake)
  add_custom_command(OUTPUT ${stamp}
                     COMMAND ${CMAKE_COMMAND} -DCONFIG=${config_file} -P ${script}
                     COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
                     DEPENDS ${script} ${config_file} ${all_files}
                     COMMENT "Checking that every include runs down the layers"
                     VERBATIM)
  add_custom_target(corvid_layer_check DEPENDS ${stamp})
endfunction()

# corvid_layer_tests(<layer> <file>...)
#   Files of the unit tests of <layer>, held to the layer's include rule.
function(corvid_layer_tests layer)
  set_property(GLOBAL APPEND PROPERTY CORVID_TEST_LAYERS ${layer})
  set_property(GLOBAL APPEND PROPERTY CORVID_TESTS_${layer}_FILES ${ARGN})
endfunction()

# corvid_layer_tests_check()
#   Adds corvid_layer_tests_check, the same check on the files given to
#   corvid_layer_tests(); every test binary depends on it.
function(corvid_layer_tests_check)
  get_property(layers GLOBAL PROPERTY CORVID_TEST_LAYERS)
  list(REMOVE_DUPLICATES layers)
  set(config "include(${CMAKE_BINARY_DIR}/corvid_layers.cmake)\nset(CORVID_TESTS_ONLY TRUE)\n")
  string(APPEND config "set(CORVID_PROJECT_ROOT [==[${PROJECT_SOURCE_DIR}]==])\nset(CORVID_TEST_LAYERS ${layers})\n")
  set(all_files)
  foreach(layer IN LISTS layers)
    get_property(files GLOBAL PROPERTY CORVID_TESTS_${layer}_FILES)
    string(APPEND config "set(CORVID_TESTS_${layer}_FILES [==[${files}]==])\n")
    list(APPEND all_files ${files})
  endforeach()
  set(config_file ${CMAKE_BINARY_DIR}/corvid_layers_tests.cmake)
  file(CONFIGURE OUTPUT ${config_file} CONTENT "${config}" @ONLY)
  set(stamp ${CMAKE_BINARY_DIR}/corvid_layer_tests_check.stamp)
  set(script ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake)
  add_custom_command(OUTPUT ${stamp}
                     COMMAND ${CMAKE_COMMAND} -DCONFIG=${config_file} -P ${script}
                     COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
                     DEPENDS ${script} ${config_file} ${CMAKE_BINARY_DIR}/corvid_layers.cmake ${all_files}
                     COMMENT "Checking that every unit test includes only what its layer may"
                     VERBATIM)
  add_custom_target(corvid_layer_tests_check DEPENDS ${stamp})
  foreach(layer IN LISTS layers)
    add_dependencies(corvid_${layer}_tests corvid_layer_tests_check)
  endforeach()
endfunction()
