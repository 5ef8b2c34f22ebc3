# Fills the manual page's METHODS section with what the built program's --list prints, so the page
# lists the module's table itself. Run by the build with -P:
#   PROGRAM  the built plugin-host;  EMULATOR  what runs it on a cross build, words joined by "|"
#   INPUT    the configured page;    OUTPUT    the page to write
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} ${PROGRAM} --list
  OUTPUT_VARIABLE methods ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR methods STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --list gave no methods (${result}): ${errors}")
endif()
# Each declaration as one line of text: backslashes and hyphens escaped, and "\&" first, so no
# line can read as a request.
string(REPLACE "\\" "\\e" methods "${methods}")
string(REPLACE "-" "\\-" methods "${methods}")
string(REGEX REPLACE "\n$" "" methods "${methods}")
string(REPLACE "\n" "\n\\&" methods "${methods}")
file(READ "${INPUT}" page)
set(marker ".\\\" (the method list)\n")
string(FIND "${page}" "${marker}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${INPUT} has no line for the method list")
endif()
string(REPLACE "${marker}" "\\&${methods}\n" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
