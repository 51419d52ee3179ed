# Installation: the program; on POSIX systems its manual page, compressed,
# and the licence and changelog where Debian looks for them. Packages: a
# .deb on Linux; for Windows a .zip holding velmora.exe, a short French
# guide and the licence, and an installer (.msi) of the same three files.
# Their version is the project's.
include(GNUInstallDirs)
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
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  # Where a Windows user looks first, with the line ends Notepad expects.
  configure_file(doc/LISEZMOI.txt.in ${PROJECT_BINARY_DIR}/LISEZMOI.txt @ONLY
                 NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/LISEZMOI.txt DESTINATION .)
  # The installer, built with every build where msitools' wixl, msiinfo and
  # msibuild are found (Debian: wixl, msitools), from the project's own
  # description, cmake/velmora.wxs; then made to replace an installed one
  # of the same version too (cmake/msi_same_version.cmake).
  find_program(VELMORA_WIXL wixl)
  find_program(VELMORA_MSIBUILD msibuild)
  find_program(VELMORA_MSIINFO msiinfo)
  if(VELMORA_WIXL AND VELMORA_MSIBUILD AND VELMORA_MSIINFO)
    set(VELMORA_MSI ${PROJECT_BINARY_DIR}/velmora-${PROJECT_VERSION}-win64.msi)
    set(VELMORA_MSI_FILES ${PROJECT_BINARY_DIR}/msi)
    add_custom_command(
      OUTPUT ${VELMORA_MSI}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${VELMORA_MSI_FILES}
      COMMAND ${CMAKE_STRIP} -o ${VELMORA_MSI_FILES}/velmora.exe $<TARGET_FILE:velmora>
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/LISEZMOI.txt
              ${VELMORA_MSI_FILES}/LISEZMOI.txt
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE
              ${VELMORA_MSI_FILES}/LICENSE.txt
      # wixl takes the files' paths relative to where it runs.
      COMMAND ${CMAKE_COMMAND} -E chdir ${VELMORA_MSI_FILES}
              ${VELMORA_WIXL} -a x64 -D Version=${PROJECT_VERSION}
              -D SourceDir=. -o ${VELMORA_MSI} ${PROJECT_SOURCE_DIR}/cmake/velmora.wxs
      COMMAND ${CMAKE_COMMAND} -D MSI=${VELMORA_MSI}
              -P ${PROJECT_SOURCE_DIR}/cmake/msi_same_version.cmake
      DEPENDS velmora ${PROJECT_SOURCE_DIR}/cmake/velmora.wxs
              ${PROJECT_SOURCE_DIR}/cmake/msi_same_version.cmake
              ${PROJECT_BINARY_DIR}/LISEZMOI.txt ${PROJECT_SOURCE_DIR}/LICENSE
      COMMENT "Building the installer velmora-${PROJECT_VERSION}-win64.msi")
    add_custom_target(msi ALL DEPENDS ${VELMORA_MSI})
  else()
    message(STATUS "wixl, msiinfo or msibuild not found (Debian: apt-get install wixl msitools): no installer")
  endif()
else()
  # The manual page reads as it is in the source tree (man ./doc/velmora.1);
  # the installed one names the version in its footer.
  file(READ doc/velmora.1 VELMORA_MANUAL)
  string(REPLACE "\"velmora\" \"Commandes" "\"velmora ${PROJECT_VERSION}\" \"Commandes"
         VELMORA_MANUAL "${VELMORA_MANUAL}")
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/velmora.1 CONTENT "${VELMORA_MANUAL}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS doc/velmora.1)
  configure_file(doc/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
  # -n: no name nor time stamp inside, so that the same sources give the
  # same package.
  find_program(VELMORA_GZIP gzip REQUIRED)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/velmora.1.gz ${PROJECT_BINARY_DIR}/changelog.gz
    COMMAND ${VELMORA_GZIP} -9 -n -k -f velmora.1 changelog
    DEPENDS ${PROJECT_BINARY_DIR}/velmora.1 ${PROJECT_BINARY_DIR}/changelog
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
  add_custom_target(compressed_documents ALL DEPENDS
                    ${PROJECT_BINARY_DIR}/velmora.1.gz ${PROJECT_BINARY_DIR}/changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/velmora.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
endif()

set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Tandrel)
set(CPACK_PACKAGE_CONTACT "Tandrel <tandrel@velmora.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Quick encryption of short texts and whole files, from French menus")
# The extended description, as lines of under 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "velmora is a small console program, driven by numbered menus in French,"
  "that hides a typed word or a whole file from a casual reader: a Caesar"
  "shift on byte values and a two-rail transposition for words, every byte"
  "shifted by a numeric key for files. A file is replaced all or nothing,"
  "through a temporary file beside it. Answers may come from a script."
  ""
  "It is no protection against anyone who tries: a Caesar shift on bytes"
  "has only 255 useful keys.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME velmora-${PROJECT_VERSION}-windows-x86_64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # A cross build's own architecture (cmake/ARCH.cmake), not the host's.
  if(VELMORA_DEB_ARCHITECTURE)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VELMORA_DEB_ARCHITECTURE})
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6 (>= 2.34), libedit2 (>= 3.1-20180525-1), libstdc++6 (>= 12), libgcc-s1")
endif()
include(CPack)

# Uninstalling: the files that installing wrote, then the folders it made,
# deepest first (cmake --build BUILD --target uninstall).
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR}
          -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing what cmake --install wrote")
