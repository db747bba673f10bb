# Run as a build step (cmake -DCONFIG=<build>/corvid_layers.cmake -P this file;
# see CorvidLayers.cmake). Fails, naming every file and include at fault, when
#  - a file's `#include "..."` names a file of a layer that the including
#    file's layer may not use (an include running back up, or sideways), or
#  - a source or header under the root belongs to no layer's list.
# An include is resolved as the compiler resolves it: beside the including
# file first, then from the root. Includes of files outside the root (the
# standard library, the test framework, ...) are not the layers' business.
cmake_minimum_required(VERSION 3.25)
include(${CONFIG})

set(layer_of_file)
foreach(layer IN LISTS CORVID_LAYERS)
  foreach(file IN LISTS CORVID_LAYER_${layer}_FILES)
    file(RELATIVE_PATH relative ${CORVID_ROOT} ${file})
    set(layer_of_${relative} ${layer})
  endforeach()
endforeach()

set(faults)

file(GLOB_RECURSE present RELATIVE ${CORVID_ROOT} ${CORVID_ROOT}/*.h ${CORVID_ROOT}/*.cpp)
foreach(relative IN LISTS present)
  if(NOT DEFINED layer_of_${relative})
    list(APPEND faults "tag_writer/${relative}: in no layer's source list (add it to its folder's CMakeLists.txt)")
  endif()
endforeach()

foreach(layer IN LISTS CORVID_LAYERS)
  foreach(file IN LISTS CORVID_LAYER_${layer}_FILES)
    file(RELATIVE_PATH relative ${CORVID_ROOT} ${file})
    get_filename_component(folder ${relative} DIRECTORY)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" named "${line}")
      if(folder AND EXISTS ${CORVID_ROOT}/${folder}/${named})
        set(target ${folder}/${named})
      elseif(EXISTS ${CORVID_ROOT}/${named})
        set(target ${named})
      else()
        continue()
      endif()
      cmake_path(NORMAL_PATH target)
      if(NOT DEFINED layer_of_${target})
        continue()  # reported above as in no layer's list
      endif()
      set(target_layer ${layer_of_${target}})
      if(target_layer IN_LIST CORVID_LAYER_${layer}_MAY_USE)
        continue()
      endif()
      if("${relative}|${named}" IN_LIST CORVID_LAYER_EXCEPTIONS)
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
           "tag_writer/${relative}:${number}: #include \"${named}\" reaches layer ${target_layer}, which layer ${layer} may not use (${layer} may include ${may_use})")
    endforeach()
  endforeach()
endforeach()

# An exception that no longer matches an include is stale: say so, so that the
# list shrinks as the includes go.
foreach(exception IN LISTS CORVID_LAYER_EXCEPTIONS)
  string(REPLACE "|" ";" parts "${exception}")
  list(GET parts 0 relative)
  list(GET parts 1 named)
  set(found FALSE)
  if(EXISTS ${CORVID_ROOT}/${relative})
    file(STRINGS ${CORVID_ROOT}/${relative} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"${named}\"")
    if(includes)
      set(found TRUE)
    endif()
  endif()
  if(NOT found)
    list(APPEND faults "known exception \"${relative}\" including \"${named}\" no longer holds: delete it from the list in tag_writer/CMakeLists.txt")
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "An include runs back up the layers, or a file is in no layer:\n  ${text}\n\n"
                      "  A layer may include its own files and those of the layers it uses (USES in\n"
                      "  tag_writer/<layer>/CMakeLists.txt; the order is drawn in tag_writer/CMakeLists.txt).")
endif()
