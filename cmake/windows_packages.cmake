# The Windows packages, made by every Windows build: the program, stripped,
# the French guide and the licence, staged by cmake/windows_stage.cmake as
# they are laid out when installed (bin\velmora.exe beside LISEZMOI.txt and
# LICENSE.txt), then
#   velmora-VERSION-windows-x86_64.zip, by Info-ZIP's zip (Debian: zip);
#   velmora-VERSION-win64.msi, by cmake/windows_msi.cmake where msitools'
#   wixl, msiinfo and msibuild are found (Debian: wixl, msitools).
# Every staged file has fixed permissions and the sources' date as its
# time, so that the same sources give the same bytes.
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
# Where a Windows user looks first, with the line ends Notepad expects.
configure_file(doc/LISEZMOI.txt.in ${PROJECT_BINARY_DIR}/LISEZMOI.txt @ONLY
               NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/LISEZMOI.txt DESTINATION .)

# The staged files carry the sources' date, older than what they are made
# from: a stamp of the staging's own time tells the build when to make the
# packages again.
set(VELMORA_STAGE ${PROJECT_BINARY_DIR}/stage)
set(VELMORA_STAGED ${PROJECT_BINARY_DIR}/stage.stamp)
add_custom_command(
  OUTPUT ${VELMORA_STAGED}
  BYPRODUCTS ${VELMORA_STAGE}/LICENSE.txt ${VELMORA_STAGE}/LISEZMOI.txt
             ${VELMORA_STAGE}/bin/velmora.exe
  COMMAND ${CMAKE_COMMAND} -D STAGE=${VELMORA_STAGE} -D PROGRAM=$<TARGET_FILE:velmora>
          -D STRIP=${CMAKE_STRIP} -D GUIDE=${PROJECT_BINARY_DIR}/LISEZMOI.txt
          -D LICENCE=${PROJECT_SOURCE_DIR}/LICENSE -D SOURCE_DIR=${PROJECT_SOURCE_DIR}
          -P ${PROJECT_SOURCE_DIR}/cmake/windows_stage.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${VELMORA_STAGED}
  DEPENDS velmora ${PROJECT_BINARY_DIR}/LISEZMOI.txt ${PROJECT_SOURCE_DIR}/LICENSE
          ${PROJECT_SOURCE_DIR}/cmake/windows_stage.cmake
          ${PROJECT_SOURCE_DIR}/cmake/source_date.cmake
  COMMENT "Staging the Windows packages' files")
# One target stages them, for the two packages: a generator would otherwise
# stage them once for each, at the same time.
add_custom_target(windows_stage DEPENDS ${VELMORA_STAGED})

find_program(VELMORA_ZIP zip)
if(NOT VELMORA_ZIP)
  message(FATAL_ERROR "zip is missing (Debian: apt-get install zip)")
endif()
set(VELMORA_ZIP_FILE ${PROJECT_BINARY_DIR}/velmora-${PROJECT_VERSION}-windows-x86_64.zip)
# -X: no owner, no access or change time; the times as UTC, whatever the
# builder's zone; the files in a fixed order.
add_custom_command(
  OUTPUT ${VELMORA_ZIP_FILE}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${VELMORA_ZIP_FILE}
  COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${VELMORA_ZIP} -X -q -9 ${VELMORA_ZIP_FILE}
          LICENSE.txt LISEZMOI.txt bin/ bin/velmora.exe
  DEPENDS ${VELMORA_STAGED}
  WORKING_DIRECTORY ${VELMORA_STAGE}
  COMMENT "Building velmora-${PROJECT_VERSION}-windows-x86_64.zip")
add_custom_target(zip ALL DEPENDS ${VELMORA_ZIP_FILE})
add_dependencies(zip windows_stage)

find_program(VELMORA_WIXL wixl)
find_program(VELMORA_MSIBUILD msibuild)
find_program(VELMORA_MSIINFO msiinfo)
if(VELMORA_WIXL AND VELMORA_MSIBUILD AND VELMORA_MSIINFO)
  set(VELMORA_MSI ${PROJECT_BINARY_DIR}/velmora-${PROJECT_VERSION}-win64.msi)
  add_custom_command(
    OUTPUT ${VELMORA_MSI}
    COMMAND ${CMAKE_COMMAND} -D MSI=${VELMORA_MSI} -D FILES=${VELMORA_STAGE}
            -D VERSION=${PROJECT_VERSION} -D SOURCE_DIR=${PROJECT_SOURCE_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/windows_msi.cmake
    DEPENDS ${VELMORA_STAGED} ${PROJECT_SOURCE_DIR}/cmake/velmora.wxs
            ${PROJECT_SOURCE_DIR}/cmake/windows_msi.cmake
            ${PROJECT_SOURCE_DIR}/cmake/msi_same_version.cmake
    COMMENT "Building the installer velmora-${PROJECT_VERSION}-win64.msi")
  add_custom_target(msi ALL DEPENDS ${VELMORA_MSI})
  add_dependencies(msi windows_stage)
else()
  message(STATUS "wixl, msiinfo or msibuild not found (Debian: apt-get install wixl msitools): no installer")
endif()
