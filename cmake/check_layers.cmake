cmake_minimum_required(VERSION 3.25)
# Fails when a source includes a header of a library its own library may not use.
#   cmake -DROOT=<source folder> -DTABLE=<layers.cmake> [-DSTAMP=<file to touch on success>] -P check_layers.cmake
# TABLE (written by src/CMakeLists.txt) lists the libraries: `layers`, and for each one
# `layer_<name>_paths` (folders, or files without their extension, relative to ROOT) and
# `layer_<name>_allowed` (itself and everything it links). A path belongs to the library with the
# longest path that holds it. Every include is resolved to the file it names: a quoted one first
# beside the including file (so "../nav/x.h" counts as what it reaches), else from ROOT; an include
# split over lines with a backslash is read as one line. Files in subfolders count as their folder's.
# A header in an internal/ folder is its library's alone, whatever that library's users may include.
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
include("${TABLE}")

# The library holding `path` (relative to ROOT), or "" when none does.
function(owner_of path out)
  set(best "")
  set(best_length -1)
  string(REGEX REPLACE "\\.[a-z]+$" "" stem "${path}")
  foreach(layer ${layers})
    foreach(p ${layer_${layer}_paths})
      string(LENGTH "${p}" length)
      if((stem STREQUAL p OR path MATCHES "^${p}/") AND length GREATER best_length)
        set(best ${layer})
        set(best_length ${length})
      endif()
    endforeach()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(failures "")
file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/*.h" "${ROOT}/*.cpp")
foreach(file ${files})
  owner_of("${file}" layer)
  if(NOT layer)
    continue()
  endif()
  file(READ "${ROOT}/${file}" text)
  string(REGEX REPLACE "\\\\\r?\n" " " text "${text}")
  string(REGEX MATCHALL "(^|\n)[ \t]*#[ \t]*include[ \t]*[\"<][^\">\n]+[\">]" includes "${text}")
  get_filename_component(folder "${file}" DIRECTORY)
  foreach(include ${includes})
    string(REGEX REPLACE ".*include[ \t]*([\"<])([^\">\n]+)[\">]$" "\\1;\\2" parts "${include}")
    list(GET parts 0 quote)
    list(GET parts 1 spelled)
    set(target "${spelled}")
    if(quote STREQUAL "\"")
      cmake_path(SET beside NORMALIZE "${folder}/${spelled}")
      if(spelled MATCHES "^\\.\\.?/" OR EXISTS "${ROOT}/${beside}")
        set(target "${beside}")
      endif()
    endif()
    owner_of("${target}" used)
    if(used AND NOT used IN_LIST layer_${layer}_allowed)
      string(APPEND failures "  ${file}: ${layer} must not include ${target} (${used}), spelled \"${spelled}\"\n")
    elseif(used AND NOT used STREQUAL layer AND target MATCHES "/internal/")
      string(APPEND failures "  ${file}: ${layer} must not include ${target}, internal to ${used}\n")
    elseif(NOT used AND target MATCHES "^\\.\\./")
      string(APPEND failures "  ${file}: ${layer} must not include ${target}, outside the sources\n")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "layering broken:\n${failures}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
