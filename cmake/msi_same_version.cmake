# Makes an installer that wixl built replace an installed Velmora of the
# same version too: one rebuilt, or one that differs only in the fourth
# field of the version, which the Windows Installer does not compare. wixl
# writes the major upgrade's row of the Upgrade table for older versions
# only; the row is made to include the version it installs
# (msidbUpgradeAttributesVersionMaxInclusive, as WiX's
# AllowSameVersionUpgrades does), so that one Velmora is ever listed.
#
# Usage: cmake -D MSI=velmora-VERSION-win64.msi -P msi_same_version.cmake
# Needs msitools' msiinfo and msibuild (Debian: msitools).
find_program(MSIINFO msiinfo REQUIRED)
find_program(MSIBUILD msibuild REQUIRED)
execute_process(COMMAND ${MSIINFO} export ${MSI} Upgrade
                OUTPUT_VARIABLE table RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "msiinfo could not read the Upgrade table of ${MSI}")
endif()
# The upgrade row: msidbUpgradeAttributesMigrateFeatures (1), now with
# msidbUpgradeAttributesVersionMaxInclusive (512).
string(REPLACE "\t1\t\tWIX_UPGRADE_DETECTED" "\t513\t\tWIX_UPGRADE_DETECTED"
       upgraded "${table}")
if(upgraded STREQUAL table)
  message(FATAL_ERROR "no upgrade row of wixl's in ${MSI}: ${table}")
endif()
get_filename_component(folder ${MSI} DIRECTORY)
set(idt ${folder}/Upgrade.idt)
file(WRITE ${idt} "${upgraded}")
execute_process(COMMAND ${MSIBUILD} ${MSI} -i ${idt} RESULT_VARIABLE failed)
file(REMOVE ${idt})
if(failed)
  message(FATAL_ERROR "msibuild could not write the Upgrade table of ${MSI}")
endif()
