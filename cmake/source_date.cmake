# The time that a build writes into what it makes, in seconds since 1970:
# SOURCE_DATE_EPOCH where the environment gives it, else the last commit's
# time in a git checkout, else the date of debian/changelog's newest entry.
# Never the time of the build, so that the same sources give the same bytes
# whenever and wherever they are built.
#
# velmora_source_date(OUT SOURCE_DIR) sets OUT in the caller's scope.

# Days from 1970-01-01 to YEAR-MONTH-DAY of the proleptic Gregorian
# calendar (years from 1970 on).
function(velmora_days_since_1970 out year month day)
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 9")
  else()
    math(EXPR month "${month} - 3")
  endif()
  math(EXPR days "${year} * 365 + ${year} / 4 - ${year} / 100 + ${year} / 400 + (153 * ${month} + 2) / 5 + ${day} - 719469")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

# The date of the changelog's newest entry, from its closing line
# (" -- NAME <MAIL>  Thu, 17 Dec 2026 12:00:00 +0000").
function(velmora_changelog_date out source_dir)
  file(STRINGS ${source_dir}/debian/changelog closing REGEX "^ -- " LIMIT_COUNT 1)
  if(NOT closing MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([+-])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "no date on debian/changelog's closing line: ${closing}")
  endif()
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months ${CMAKE_MATCH_2} month)
  math(EXPR month "${month} + 1")
  set(sign ${CMAKE_MATCH_7})
  # Two-digit fields with their leading zeros taken off.
  foreach(field day:1 hour:4 minute:5 second:6 zone_hours:8 zone_minutes:9)
    string(REPLACE ":" ";" field ${field})
    list(GET field 0 name)
    list(GET field 1 index)
    math(EXPR ${name} "1${CMAKE_MATCH_${index}} - 100")
  endforeach()
  velmora_days_since_1970(days ${CMAKE_MATCH_3} ${month} ${day})
  math(EXPR epoch "((${days} * 24 + ${hour}) * 60 + ${minute}) * 60 + ${second} - (${sign}1) * (${zone_hours} * 3600 + ${zone_minutes} * 60)")
  set(${out} ${epoch} PARENT_SCOPE)
endfunction()

function(velmora_source_date out source_dir)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(${out} $ENV{SOURCE_DATE_EPOCH} PARENT_SCOPE)
    return()
  endif()
  find_program(VELMORA_GIT git)
  if(VELMORA_GIT AND EXISTS ${source_dir}/.git)
    execute_process(COMMAND ${VELMORA_GIT} -C ${source_dir} log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND epoch MATCHES "^[0-9]+$")
      set(${out} ${epoch} PARENT_SCOPE)
      return()
    endif()
  endif()
  velmora_changelog_date(epoch ${source_dir})
  set(${out} ${epoch} PARENT_SCOPE)
endfunction()
