# Run as a build step (cmake -DCONFIG=<build>/corvid_layers.cmake -P this file;
# see CorvidLayers.cmake). Fails, naming every file and include at fault, when
#  - a file's `#include "..."` names a file of a layer that the including
#    file's layer may not use (an include running back up, or sideways), or
#  - a source or header under the root belongs to no layer's list.
# The unit tests of each layer are held to their layer's rule too (a run of
# its own, CORVID_TESTS_ONLY). An include is resolved as the compiler resolves
# it: beside the including file first, then from the root. Includes of files outside the root (the
# standard library, the test framework, ...) are not the layers' business.
cmake_minimum_required(VERSION 3.25)
include(${CONFIG})

# Each listed file's layer, by its path under the root.
foreach(layer IN LISTS CORVID_LAYERS)
  foreach(file IN LISTS CORVID_LAYER_${layer}_FILES)
    file(RELATIVE_PATH relative ${CORVID_ROOT} ${file})
    set(layer_of_${relative} ${layer})
  endforeach()
endforeach()

set(faults)

# The run for the unit tests (CORVID_TESTS_ONLY) checks their includes alone.
if(NOT CORVID_TESTS_ONLY)
  set(CORVID_TEST_LAYERS)
  file(GLOB_RECURSE present RELATIVE ${CORVID_ROOT} ${CORVID_ROOT}/*.h ${CORVID_ROOT}/*.cpp)
  foreach(relative IN LISTS present)
    if(NOT DEFINED layer_of_${relative})
      list(APPEND faults "tag_writer/${relative}: in no layer's source list (add it to its folder's list: its CMakeLists.txt, or sources.cmake in a container's folder)")
    endif()
  endforeach()
endif()

# Checks the includes of `file`, a file of `layer` (named `shown` in messages).
function(check_includes layer file shown)
  get_filename_component(folder ${file} DIRECTORY)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" named "${line}")
    if(EXISTS ${folder}/${named})
      set(target ${folder}/${named})
    elseif(EXISTS ${CORVID_ROOT}/${named})
      set(target ${CORVID_ROOT}/${named})
    else()
      continue()
    endif()
    cmake_path(NORMAL_PATH target)
    file(RELATIVE_PATH target ${CORVID_ROOT} ${target})
    if(NOT DEFINED layer_of_${target})
      continue()  # not one of the layers' files: a test's own support, or reported as in no list
    endif()
    set(target_layer ${layer_of_${target}})
    if(target_layer IN_LIST CORVID_LAYER_${layer}_MAY_USE)
      continue()
    endif()
    # The line, for the message: the include's offset in the file, counted in line feeds.
    file(READ ${file} content)
    string(FIND "${content}" "${line}" offset)
    string(SUBSTRING "${content}" 0 ${offset} before)
    string(REGEX MATCHALL "\n" feeds "${before}")
    list(LENGTH feeds number)
    math(EXPR number "${number} + 1")
    set(may_use)
    foreach(allowed IN LISTS CORVID_LAYERS)  # lowest first
      if(allowed IN_LIST CORVID_LAYER_${layer}_MAY_USE)
        list(APPEND may_use ${allowed})
      endif()
    endforeach()
    list(JOIN may_use ", " may_use)
    list(APPEND faults
         "${shown}:${number}: #include \"${named}\" reaches layer ${target_layer}, which layer ${layer} may not use (${layer} may include ${may_use})")
  endforeach()
  set(faults ${faults} PARENT_SCOPE)
endfunction()

foreach(layer IN LISTS CORVID_LAYERS)
  if(CORVID_TESTS_ONLY)
    break()
  endif()
  foreach(file IN LISTS CORVID_LAYER_${layer}_FILES)
    file(RELATIVE_PATH relative ${CORVID_ROOT} ${file})
    check_includes(${layer} ${file} tag_writer/${relative})
  endforeach()
endforeach()

# The unit tests of each layer (tests/unit/CMakeLists.txt) may include what
# their layer may: their binary links that layer's library alone.
foreach(layer IN LISTS CORVID_TEST_LAYERS)
  foreach(file IN LISTS CORVID_TESTS_${layer}_FILES)
    file(RELATIVE_PATH relative ${CORVID_PROJECT_ROOT} ${file})
    check_includes(${layer} ${file} ${relative})
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "An include runs back up the layers, or a file is in no layer:\n  ${text}\n"
                      "A layer may include its own files and those of the layers it uses (USES in "
                      "tag_writer/<layer>/CMakeLists.txt; the order is drawn in tag_writer/CMakeLists.txt).")
endif()
