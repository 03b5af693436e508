# Installs the program as a desktop program (cmake --install, scripts/install.sh):
#   <libdir>/velmora/        the program, the test instrument and the user's guide ("helpdocs" beside the
#                            program, where Help looks for it)
#   <bindir>/velmora, <bindir>/velmora-sim   links to them
#   share/applications/velmora.desktop, share/mime/packages/velmora.xml,
#   share/icons/hicolor/scalable/apps/velmora.svg
# The desktop and MIME databases are brought up to date when their tools are there and no DESTDIR is set.
include(GNUInstallDirs)

set(VELMORA_PROGRAM_DIR "${CMAKE_INSTALL_LIBDIR}/velmora")
set(VELMORA_HELP_PAGES "${PROJECT_SOURCE_DIR}/resources/help/Default_CSH.htm")

install(TARGETS velmora velmora-sim RUNTIME DESTINATION "${VELMORA_PROGRAM_DIR}")
install(FILES ${VELMORA_HELP_PAGES} DESTINATION "${VELMORA_PROGRAM_DIR}/helpdocs")
install(FILES resources/velmora-mime.xml DESTINATION "${CMAKE_INSTALL_DATADIR}/mime/packages" RENAME velmora.xml)
install(FILES resources/icons/velmora.svg DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")

file(RELATIVE_PATH velmora_program_from_bin "/${CMAKE_INSTALL_BINDIR}" "/${VELMORA_PROGRAM_DIR}")
install(CODE "
  set(velmora_root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  file(MAKE_DIRECTORY \"\${velmora_root}/${CMAKE_INSTALL_BINDIR}\")
  foreach(program velmora velmora-sim)
    set(link \"\${velmora_root}/${CMAKE_INSTALL_BINDIR}/\${program}\")
    message(STATUS \"Installing: \${link}\")
    file(CREATE_LINK \"${velmora_program_from_bin}/\${program}\" \"\${link}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${link}\")
  endforeach()

  # The desktop entry starts the installed program by its full path, which need not be on PATH.
  file(READ \"${PROJECT_SOURCE_DIR}/resources/velmora.desktop\" entry)
  set(program \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/velmora\")
  if(program MATCHES \" \")
    set(program \"\\\"\${program}\\\"\")
  endif()
  string(REPLACE \"Exec=velmora \" \"Exec=\${program} \" entry \"\${entry}\")
  set(desktop \"\${velmora_root}/${CMAKE_INSTALL_DATADIR}/applications/velmora.desktop\")
  message(STATUS \"Installing: \${desktop}\")
  file(WRITE \"\${desktop}\" \"\${entry}\")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${desktop}\")

  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    find_program(update_mime update-mime-database)
    if(update_mime)
      execute_process(COMMAND \"\${update_mime}\" \"\${velmora_root}/${CMAKE_INSTALL_DATADIR}/mime\")
    endif()
    find_program(update_desktop update-desktop-database)
    if(update_desktop)
      execute_process(COMMAND \"\${update_desktop}\" -q \"\${velmora_root}/${CMAKE_INSTALL_DATADIR}/applications\")
    endif()
    find_program(update_icons gtk-update-icon-cache)
    if(update_icons AND EXISTS \"\${velmora_root}/${CMAKE_INSTALL_DATADIR}/icons/hicolor/index.theme\")
      execute_process(COMMAND \"\${update_icons}\" -q -t -f \"\${velmora_root}/${CMAKE_INSTALL_DATADIR}/icons/hicolor\")
    endif()
  endif()
")
