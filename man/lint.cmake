# SPDX-License-Identifier: MIT
# Renders each manual page of PAGES (a list) with GROFF at its strictest and fails on any
# warning or error it prints.
#   cmake -DGROFF=/usr/bin/groff -DPAGES="a.1;b.1" -P lint.cmake
set(failed FALSE)
foreach(page IN LISTS PAGES)
  execute_process(
    COMMAND ${GROFF} -ww -z -k -man -Tutf8 ${page}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT result EQUAL 0 OR NOT output STREQUAL "")
    message(SEND_ERROR "${page}: groff exit status ${result}\n${output}")
    set(failed TRUE)
  else()
    message(STATUS "${page}: clean")
  endif()
endforeach()
if(failed OR NOT PAGES)
  message(FATAL_ERROR "manual pages with warnings, or no pages given")
endif()
