# Installation: the program; on POSIX systems its manual page, compressed,
# and (unless VELMORA_INSTALL_DOCS is off, as in the Debian package, whose
# tools install them from debian/) the licence and the changelog where
# Debian looks for them. On Windows the build also makes a .zip and an
# installer (.msi), the same bytes from the same sources
# (cmake/windows_packages.cmake). Their version is the project's.
include(GNUInstallDirs)
option(VELMORA_INSTALL_DOCS "Install the licence and the changelog" ON)
# The folders that installing makes (those missing beforehand), noted in
# install_folders.txt beside install_manifest.txt, so that uninstalling
# removes them again, and no other.
install(CODE "
  set(prefix \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(made)
  foreach(folder ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1
                 ${CMAKE_INSTALL_DOCDIR})
    while(NOT folder STREQUAL \"\" AND NOT folder STREQUAL \".\")
      if(NOT EXISTS \"\${prefix}/\${folder}\")
        list(APPEND made \"\${prefix}/\${folder}\")
      endif()
      get_filename_component(folder \"\${folder}\" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES made)
  string(REPLACE \";\" \"\\n\" made \"\${made}\")
  file(WRITE \"${PROJECT_BINARY_DIR}/install_folders.txt\" \"\${made}\")
")
install(TARGETS velmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(WIN32)
  include(cmake/windows_packages.cmake)
else()
  # The manual page reads as it is in the source tree (man ./doc/velmora.1);
  # the installed one names the version in its footer.
  file(READ doc/velmora.1 VELMORA_MANUAL)
  string(REPLACE "\"velmora\" \"Commandes" "\"velmora ${PROJECT_VERSION}\" \"Commandes"
         VELMORA_MANUAL "${VELMORA_MANUAL}")
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/velmora.1 CONTENT "${VELMORA_MANUAL}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS doc/velmora.1)
  # -n: no name nor time stamp inside, so that the same sources give the
  # same bytes.
  find_program(VELMORA_GZIP gzip REQUIRED)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/velmora.1.gz
    COMMAND ${VELMORA_GZIP} -9 -n -k -f velmora.1
    DEPENDS ${PROJECT_BINARY_DIR}/velmora.1
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
    COMMAND ${VELMORA_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/debian/changelog
            > ${PROJECT_BINARY_DIR}/changelog.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog)
  add_custom_target(compressed_documents ALL DEPENDS
                    ${PROJECT_BINARY_DIR}/velmora.1.gz ${PROJECT_BINARY_DIR}/changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/velmora.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  if(VELMORA_INSTALL_DOCS)
    install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
    install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
  endif()
endif()

# Uninstalling: the files that installing wrote, then the folders it made,
# deepest first (cmake --build BUILD --target uninstall).
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR}
          -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing what cmake --install wrote")
