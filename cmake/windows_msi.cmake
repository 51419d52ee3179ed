# Builds the installer MSI of VERSION from cmake/velmora.wxs and the staged
# files in FILES (cmake/windows_stage.cmake), with msitools' wixl, then
# finishes it (cmake/msi_same_version.cmake).
#
# The same files give the same bytes: the product and package codes, which
# wixl would draw at random, are derived from the version, the description
# and the files' contents (so an installer of other contents has codes of
# its own, as Windows asks); wixl writes the files' times in the local zone,
# so it runs in UTC; and it stamps the installer with the time it runs
# (created, last saved), so that where libfaketime's faketime is found it
# runs at the sources' date (cmake/source_date.cmake, SOURCE_DIR's).
#
# Usage: cmake -D MSI=... -D FILES=... -D VERSION=... -D SOURCE_DIR=...
#              -P windows_msi.cmake
include(${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)
find_program(WIXL wixl REQUIRED)
find_program(MSIBUILD msibuild REQUIRED)
find_program(FAKETIME faketime)
set(wxs ${CMAKE_CURRENT_LIST_DIR}/velmora.wxs)

file(SHA256 ${wxs} contents)
foreach(file LICENSE.txt LISEZMOI.txt bin/velmora.exe)
  file(SHA256 ${FILES}/${file} digest)
  string(APPEND contents " ${digest}")
endforeach()
# The upgrade code (velmora.wxs) as the namespace of the derived codes.
set(namespace 6F1B3C2A-8E47-4D5B-9C0A-2B7E5D1F4A36)
string(UUID product_code NAMESPACE ${namespace} NAME "product ${VERSION} ${contents}"
       TYPE SHA1 UPPER)
string(UUID package_code NAMESPACE ${namespace} NAME "package ${VERSION} ${contents}"
       TYPE SHA1 UPPER)

set(at_source_date)
if(FAKETIME)
  # A clock stopped at that date, given in UTC.
  velmora_source_date(epoch ${SOURCE_DIR})
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  string(TIMESTAMP date "%Y-%m-%d %H:%M:%S" UTC)
  set(at_source_date ${FAKETIME} -f ${date})
endif()
file(REMOVE ${MSI})
# wixl takes the files' paths relative to where it runs.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${at_source_date}
          ${WIXL} -a x64 -D Version=${VERSION} -D ProductCode=${product_code}
          -D SourceDir=. -o ${MSI} ${wxs}
  WORKING_DIRECTORY ${FILES} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "wixl could not build ${MSI}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/msi_same_version.cmake)
# The package code is the summary's revision number; the rest as wixl
# wrote it.
execute_process(
  COMMAND ${MSIBUILD} ${MSI} -s "Velmora ${VERSION}" Tandrel "x64;1033" "{${package_code}}"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "msibuild could not write the package code of ${MSI}")
endif()
