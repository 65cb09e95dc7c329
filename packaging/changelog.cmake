# SPDX-License-Identifier: MIT
# The releases as CHANGELOG.md lists them: sections headed "## VERSION - YYYY-MM-DD",
# newest first, each a list of "- " bullets whose further lines are indented by two spaces.
#
# Included, it defines the functions below. Run as a script, it writes the Debian
# changelog of the package, whose version must be the newest release:
#   cmake -DCHANGELOG=CHANGELOG.md -DPACKAGE=name -DVERSION=X.Y
#         -DMAINTAINER="Name <address>" -DOUTPUT=changelog -P changelog.cmake

# Sets <out> to the releases of <changelog>, newest first, as a list of "VERSION=DATE"; stops
# with an error when a "## " heading is not of the release form or no release is listed.
function(varkon_changelog_releases changelog out)
  file(READ "${changelog}" text)
  string(REGEX MATCHALL "(^|\n)## [^\n]*" headings "${text}")
  set(releases "")
  foreach(heading IN LISTS headings)
    string(STRIP "${heading}" heading)
    if(NOT heading MATCHES "^## ([0-9][0-9A-Za-z.+~]*) - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
      message(FATAL_ERROR "${changelog}: '${heading}' is not a release heading '## VERSION - YYYY-MM-DD'")
    endif()
    list(APPEND releases "${CMAKE_MATCH_1}=${CMAKE_MATCH_2}")
  endforeach()
  if(NOT releases)
    message(FATAL_ERROR "${changelog}: no release heading '## VERSION - YYYY-MM-DD'")
  endif()
  set(${out} "${releases}" PARENT_SCOPE)
endfunction()

# Sets <out> to the date (YYYY-MM-DD) of <version>, which must be the newest release of <changelog>.
function(varkon_release_date changelog version out)
  varkon_changelog_releases("${changelog}" releases)
  list(GET releases 0 newest)
  string(REPLACE "=" ";" newest "${newest}")
  list(GET newest 0 newest_version)
  if(NOT newest_version STREQUAL version)
    message(FATAL_ERROR "${changelog}: the newest release is ${newest_version}, the project's version is ${version}")
  endif()
  list(GET newest 1 date)
  set(${out} "${date}" PARENT_SCOPE)
endfunction()

# Sets <out> to the days from 1970-01-01 to <date> (YYYY-MM-DD), in the proleptic Gregorian calendar.
function(varkon_days_since_epoch date out)
  string(REGEX MATCH "^([0-9]+)-0*([0-9]+)-0*([0-9]+)$" unused "${date}")
  set(year ${CMAKE_MATCH_1})
  set(month ${CMAKE_MATCH_2})
  set(day ${CMAKE_MATCH_3})
  # Years start in March, so that the leap day is the last day of a year.
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 9")
  else()
    math(EXPR month "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

# Sets <out> to <date> (YYYY-MM-DD) at noon UTC in the form of RFC 5322, "Tue, 15 Dec 2026 12:00:00 +0000".
function(varkon_rfc5322_date date out)
  varkon_days_since_epoch("${date}" days)
  math(EXPR weekday "(${days} + 4) % 7") # 1970-01-01 was a Thursday
  set(weekdays "Sun;Mon;Tue;Wed;Thu;Fri;Sat")
  list(GET weekdays ${weekday} weekday_name)
  string(REGEX MATCH "^([0-9]+)-0*([0-9]+)-([0-9]+)$" unused "${date}")
  math(EXPR month_index "${CMAKE_MATCH_2} - 1")
  set(months "Jan;Feb;Mar;Apr;May;Jun;Jul;Aug;Sep;Oct;Nov;Dec")
  list(GET months ${month_index} month_name)
  set(${out} "${weekday_name}, ${CMAKE_MATCH_3} ${month_name} ${CMAKE_MATCH_1} 12:00:00 +0000" PARENT_SCOPE)
endfunction()

# Sets <out> to the text of <changelog> as a Debian changelog of <package>, every release
# signed by <maintainer>: the bullets become "  * " items, code marks are dropped.
function(varkon_debian_changelog changelog package maintainer out)
  file(READ "${changelog}" text)
  set(text "\n${text}")
  varkon_changelog_releases("${changelog}" releases)
  set(result "")
  foreach(release IN LISTS releases)
    string(REPLACE "=" ";" release "${release}")
    list(GET release 0 version)
    list(GET release 1 date)
    # The section's text runs from its heading to the next heading or the end.
    string(FIND "${text}" "\n## ${version} - ${date}\n" start)
    math(EXPR start "${start} + 1")
    string(SUBSTRING "${text}" ${start} -1 section)
    string(FIND "${section}" "\n" heading_end)
    string(SUBSTRING "${section}" ${heading_end} -1 section)
    string(FIND "${section}" "\n## " next)
    if(next GREATER_EQUAL 0)
      string(SUBSTRING "${section}" 0 ${next} section)
    endif()
    string(STRIP "${section}" section)
    string(REPLACE "`" "" section "${section}")
    string(REPLACE "\n  " "\n    " section "\n${section}")
    string(REPLACE "\n- " "\n  * " section "${section}")
    varkon_rfc5322_date("${date}" signed)
    string(APPEND result "${package} (${version}) unstable; urgency=medium\n${section}\n\n -- ${maintainer}  ${signed}\n\n")
  endforeach()
  string(REGEX REPLACE "\n\n$" "\n" result "${result}")
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  varkon_release_date("${CHANGELOG}" "${VERSION}" unused)
  varkon_debian_changelog("${CHANGELOG}" "${PACKAGE}" "${MAINTAINER}" debian)
  file(WRITE "${OUTPUT}" "${debian}")
endif()
