# SPDX-License-Identifier: GPL-3.0-or-later
# Makes orvanite-batch(1) from the program's own --help, so that the page and the help never differ:
#   cmake -DHELP2MAN=... -DPROGRAM=... -DINCLUDE=... -DOUTPUT=... -P ManPage.cmake
# help2man does the conversion; this script then gives each line of the description its own
# paragraph, moves the exit statuses into an EXIT STATUS section and drops the build machine's
# number of cores from the --jobs default. The exit statuses are separated by ";".
execute_process(
  COMMAND ${HELP2MAN} --no-info --section=1 --include=${INCLUDE} ${PROGRAM}
  OUTPUT_VARIABLE page
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR page STREQUAL "")
  message(FATAL_ERROR "help2man failed on ${PROGRAM} (${status})")
endif()

string(REGEX REPLACE "CPU[ \n]+limit:[ \n]+here[ \n]+[0-9]+\\." "CPU limit." page "${page}")

# The description: one paragraph per line of the help's text.
string(FIND "${page}" ".SH DESCRIPTION\n" start)
string(FIND "${page}" ".SH OPTIONS\n" end)
if(start GREATER -1 AND end GREATER start)
  string(LENGTH ".SH DESCRIPTION\n" header)
  math(EXPR from "${start} + ${header}")
  math(EXPR length "${end} - ${from}")
  string(SUBSTRING "${page}" ${from} ${length} description)

  set(exit_section "")
  if(description MATCHES "(^|\n)Exit status: ([^\n]*)\n")
    set(statuses "${CMAKE_MATCH_2}")
    string(REPLACE "${CMAKE_MATCH_0}" "\n" description "${description}")
    string(REGEX REPLACE "\\.$" "" statuses "${statuses}")
    string(REGEX MATCHALL "[0-9]+ [^;]+" items "${statuses}")
    if(items)
      foreach(item ${items})
        string(REGEX REPLACE "^([0-9]+) (.*)$" ".TP\n\\\\fB\\1\\\\fR\n\\2\n" entry "${item}")
        string(APPEND exit_section "${entry}")
      endforeach()
    else()
      set(exit_section "${statuses}.\n")
    endif()
    set(exit_section ".SH \"EXIT STATUS\"\n${exit_section}")
  endif()

  string(STRIP "${description}" description)
  string(REPLACE "\n" "\n.PP\n" description "${description}")
  string(SUBSTRING "${page}" 0 ${from} before)
  string(SUBSTRING "${page}" ${end} -1 after)
  if(exit_section)
    string(FIND "${after}" ".SH EXAMPLES\n" examples)
    if(examples GREATER -1)
      string(SUBSTRING "${after}" 0 ${examples} options)
      string(SUBSTRING "${after}" ${examples} -1 rest)
      set(after "${options}${exit_section}${rest}")
    else()
      string(APPEND after "${exit_section}")
    endif()
  endif()
  set(page "${before}${description}\n${after}")
endif()

file(WRITE ${OUTPUT} "${page}")
