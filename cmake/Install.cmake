# Installs the program as a desktop program (cmake --install, scripts/install.sh):
#   <libdir>/velmora/        the program, the test instrument and the user's guide ("helpdocs" beside the
#                            program, where Help looks for it)
#   <bindir>/velmora, <bindir>/velmora-sim   links to them
#   share/applications/velmora.desktop, share/mime/packages/velmora.xml,
#   share/icons/hicolor/scalable/apps/velmora.svg
#   share/velmora/install_manifest.txt   what the installs into this prefix put there, for
#                            scripts/uninstall.sh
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
      # Its note that the folder is not searched by the desktop is install.sh's to tell in one line; its
      # errors still show.
      execute_process(COMMAND \"\${CMAKE_COMMAND}\" -E env
                              \"XDG_DATA_DIRS=\${velmora_root}/${CMAKE_INSTALL_DATADIR}:\$ENV{XDG_DATA_DIRS}\"
                              \"\${update_mime}\" \"\${velmora_root}/${CMAKE_INSTALL_DATADIR}/mime\")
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

# The list of installed files goes into the prefix, so scripts/uninstall.sh removes an install by
# "cmake --install" as one by scripts/install.sh. Deferred to the end of the project, after every other
# install rule; the entries of an earlier install there are kept, so files it had and this one has not
# are removed too. Entries name the files as installed (without DESTDIR).
function(velmora_install_manifest)
  install(CODE "
    set(velmora_manifest \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/velmora/install_manifest.txt\")
    get_filename_component(velmora_manifest \"\${velmora_manifest}\" ABSOLUTE)
    set(velmora_staged \"\$ENV{DESTDIR}\${velmora_manifest}\")
    set(velmora_entries)
    if(EXISTS \"\${velmora_staged}\")
      file(STRINGS \"\${velmora_staged}\" velmora_entries)
    endif()
    string(LENGTH \"\$ENV{DESTDIR}\" velmora_destdir_length)
    foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
      # The files cmake copies are listed without DESTDIR, the links made here with it.
      string(FIND \"\${file}\" \"\$ENV{DESTDIR}\" velmora_at)
      if(velmora_destdir_length GREATER 0 AND velmora_at EQUAL 0)
        string(SUBSTRING \"\${file}\" \${velmora_destdir_length} -1 file)
      endif()
      get_filename_component(file \"\${file}\" ABSOLUTE)
      list(APPEND velmora_entries \"\${file}\")
    endforeach()
    list(APPEND velmora_entries \"\${velmora_manifest}\")
    list(REMOVE_DUPLICATES velmora_entries)
    list(JOIN velmora_entries \"\\n\" velmora_text)
    message(STATUS \"Installing: \${velmora_staged}\")
    file(WRITE \"\${velmora_staged}\" \"\${velmora_text}\\n\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${velmora_staged}\")
  ")
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL velmora_install_manifest)
