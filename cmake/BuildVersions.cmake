# Run at build time: writes the builds table (data/macos-builds.tsv) as C++ rows, compiled into
# the Mac OS layer, so the program reads no file for it at run time.
#   cmake -DINPUT=data/macos-builds.tsv -DOUTPUT=build/BuildVersionRows.cpp -P BuildVersions.cmake
# One row a build: the build, its version's numbers, whether the table gives it two versions (a
# row whose note says "DISAGREE version", or the build on two rows with different versions), and
# the line of the file its row stands on. A "DISAGREE darwin" alone leaves the version single:
# the Darwin column is not used here. A line that is not a build and a version stops the build.
if(NOT INPUT OR NOT OUTPUT)
  message(FATAL_ERROR "BuildVersions.cmake needs -DINPUT=... and -DOUTPUT=...")
endif()
file(STRINGS ${INPUT} lines ENCODING UTF-8)
set(builds "")
set(number 0)
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  if(number EQUAL 1)
    if(NOT line MATCHES "^build\tversion\t")
      message(FATAL_ERROR "${INPUT}:1: the header is not \"build<TAB>version<TAB>...\"")
    endif()
    continue()
  endif()
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^([0-9]+[A-Z][0-9]+[a-z]*)\t([0-9]+)\\.([0-9]+)(\\.([0-9]+))?\t[^\t]*\t([^\t]*)\t")
    message(FATAL_ERROR "${INPUT}:${number}: not a build and a version: ${line}")
  endif()
  set(build ${CMAKE_MATCH_1})
  set(bugfix 0)
  if(NOT CMAKE_MATCH_5 STREQUAL "")
    set(bugfix ${CMAKE_MATCH_5})
  endif()
  set(version "${CMAKE_MATCH_2}, ${CMAKE_MATCH_3}, ${bugfix}")
  set(note "${CMAKE_MATCH_6}")
  if(DEFINED version_${build})
    if(NOT version_${build} STREQUAL version)
      set(two_${build} true)
    endif()
  else()
    list(APPEND builds ${build})
    set(version_${build} "${version}")
    set(line_${build} ${number})
    set(two_${build} false)
  endif()
  if(note MATCHES "DISAGREE version")
    set(two_${build} true)
  endif()
endforeach()

set(rows "")
foreach(build IN LISTS builds)
  string(APPEND rows "    {\"${build}\", {${version_${build}}}, ${two_${build}}, ${line_${build}}},\n")
endforeach()
list(LENGTH builds count)
file(WRITE ${OUTPUT}.new
"// Written by cmake/BuildVersions.cmake from data/macos-builds.tsv at build time; not to be edited.
#include \"macos/sources/described/facts/BuildVersions.h\"

namespace macos::described {

const BuildRow kBuildRows[] = {
${rows}};
const size_t kBuildRowCount = ${count};

}  // namespace macos::described
")
# Written only when it changed, so an unchanged table compiles nothing again.
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
