# Removes what `cmake --install` wrote: the files it listed in
# install_manifest.txt, then the folders it made, which it listed in
# install_folders.txt, deepest first, where they are left empty.
#
# Usage: cmake -DBUILD=BUILD_DIR -P cmake/uninstall.cmake
if(NOT EXISTS "${BUILD}/install_manifest.txt")
  message(FATAL_ERROR "nothing installed from ${BUILD}: no install_manifest.txt")
endif()
file(STRINGS "${BUILD}/install_manifest.txt" files)
foreach(file IN LISTS files)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "removing ${file}")
    file(REMOVE "${file}")
  endif()
endforeach()
set(folders)
if(EXISTS "${BUILD}/install_folders.txt")
  file(STRINGS "${BUILD}/install_folders.txt" folders)
endif()
# The longest paths first: a folder goes before the one that holds it.
list(SORT folders)
list(REVERSE folders)
foreach(folder IN LISTS folders)
  file(GLOB left "${folder}/*" "${folder}/.*")
  if(IS_DIRECTORY "${folder}" AND NOT left)
    message(STATUS "removing ${folder}/")
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
