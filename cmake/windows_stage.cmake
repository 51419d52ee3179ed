# Stages the Windows packages' files in STAGE as they are installed: the
# program PROGRAM stripped (by STRIP) as bin/velmora.exe, the guide GUIDE as
# LISEZMOI.txt and the licence LICENCE as LICENSE.txt; each file readable by
# all (the program also runnable), whatever the builder's umask, and dated
# with the sources' date (cmake/source_date.cmake, SOURCE_DIR's).
#
# Usage: cmake -D STAGE=... -D PROGRAM=... -D STRIP=... -D GUIDE=...
#              -D LICENCE=... -D SOURCE_DIR=... -P windows_stage.cmake
include(${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)
velmora_source_date(epoch ${SOURCE_DIR})
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/bin)
# strip writes the time it runs into the program's header, unless
# SOURCE_DATE_EPOCH gives another.
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
execute_process(COMMAND ${STRIP} -o ${STAGE}/bin/velmora.exe ${PROGRAM}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${STRIP} could not strip ${PROGRAM}")
endif()
file(COPY_FILE ${GUIDE} ${STAGE}/LISEZMOI.txt)
file(COPY_FILE ${LICENCE} ${STAGE}/LICENSE.txt)
set(readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(runnable ${readable} OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
file(CHMOD ${STAGE}/LISEZMOI.txt ${STAGE}/LICENSE.txt PERMISSIONS ${readable})
file(CHMOD ${STAGE}/bin/velmora.exe ${STAGE}/bin PERMISSIONS ${runnable})
execute_process(COMMAND touch -d @${epoch} ${STAGE}/LISEZMOI.txt ${STAGE}/LICENSE.txt
                        ${STAGE}/bin/velmora.exe ${STAGE}/bin
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "touch could not date the files in ${STAGE}")
endif()
