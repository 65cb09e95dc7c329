# SPDX-License-Identifier: MIT
# Runs the package's changelog script (SCRIPT) on the file CHANGELOG for VERSION and
# checks the outcome: the Debian changelog it writes equals the file EXPECTED, or it
# fails with a message that contains ERROR.
execute_process(
  COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${CHANGELOG} -DPACKAGE=varkon-status -DVERSION=${VERSION}
          "-DMAINTAINER=Tester <tester@varkon.example>" -DOUTPUT=${OUTPUT} -P ${SCRIPT}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE messages
  ERROR_VARIABLE messages)
if(DEFINED EXPECTED)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the script failed (${result}):\n${messages}")
  endif()
  file(READ ${EXPECTED} expected)
  file(READ ${OUTPUT} written)
  if(NOT written STREQUAL expected)
    message(FATAL_ERROR "expected:\n${expected}\nwritten:\n${written}")
  endif()
else()
  string(REPLACE "\n" " " flat "${messages}")
  string(REGEX REPLACE "  +" " " flat "${flat}")
  string(FIND "${flat}" "${ERROR}" found)
  if(result EQUAL 0 OR found EQUAL -1)
    message(FATAL_ERROR "expected a failure saying '${ERROR}', got status ${result}:\n${messages}")
  endif()
endif()
