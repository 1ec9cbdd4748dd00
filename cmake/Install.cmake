# SPDX-License-Identifier: GPL-3.0-or-later
# Installing (cmake --install) and the Debian package (make package). The layout:
#   <prefix>/lib/orvanite/       the program folder: the executables and the files they expect beside them
#   <prefix>/bin/orvanite, orvanite-batch
#                                relative symbolic links into the program folder (the programs find their
#                                folder through the real path of the executable, so the links work)
#   <prefix>/share/applications, metainfo, icons/hicolor, man/man1
#                                the menu entry, AppStream metainfo, icon and manual pages
#   <prefix>/share/bash-completion, zsh    the command line's completions
#   <prefix>/share/doc/<package>           the licence (copyright) and the changelog
# Two components, each a Debian package: "batch" (orvanite-batch: the command-line tool, QtCore only)
# and "window" (orvanite: the window program and its files, which depends on the first).
include(GNUInstallDirs)

set(ORVANITE_APP_ID io.github.orvanite.Orvanite)
set(ORVANITE_INSTALL_PROGRAM_DIR lib/orvanite CACHE STRING "The program folder, relative to the install prefix")

install(TARGETS orvanite-batch RUNTIME DESTINATION ${ORVANITE_INSTALL_PROGRAM_DIR} COMPONENT batch)
install(TARGETS orvanite RUNTIME DESTINATION ${ORVANITE_INSTALL_PROGRAM_DIR} COMPONENT window)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/program/ DESTINATION ${ORVANITE_INSTALL_PROGRAM_DIR} COMPONENT window)

# The links are made here and installed as links; relative, so that DESTDIR and chroots keep them working.
file(RELATIVE_PATH link_target /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${ORVANITE_INSTALL_PROGRAM_DIR})
set(link_dir ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${link_dir})
foreach(program_and_component orvanite:window orvanite-batch:batch)
  string(REPLACE ":" ";" program_and_component ${program_and_component})
  list(GET program_and_component 0 program)
  list(GET program_and_component 1 component)
  file(CREATE_LINK ${link_target}/${program} ${link_dir}/${program} SYMBOLIC)
  install(FILES ${link_dir}/${program} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
endforeach()

set(desktop ${CMAKE_SOURCE_DIR}/resources/desktop)
install(FILES ${desktop}/${ORVANITE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT window)
install(FILES ${desktop}/${ORVANITE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT window)
set(icons ${CMAKE_SOURCE_DIR}/resources/icons)
set(theme ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${icons}/orvanite.svg DESTINATION ${theme}/scalable/apps RENAME ${ORVANITE_APP_ID}.svg COMPONENT window)
foreach(size 48 256)
  install(FILES ${icons}/orvanite-${size}.png DESTINATION ${theme}/${size}x${size}/apps RENAME ${ORVANITE_APP_ID}.png
          COMPONENT window)
endforeach()

# orvanite(1), written by hand (the window program's --help is a few lines), compressed as Debian wants it.
set(gui_man_page ${CMAKE_BINARY_DIR}/man/orvanite.1)
add_custom_command(OUTPUT ${gui_man_page}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/resources/man/orvanite.1 ${gui_man_page}
  COMMAND gzip -9nf ${gui_man_page}
  DEPENDS ${CMAKE_SOURCE_DIR}/resources/man/orvanite.1 VERBATIM)
add_custom_target(orvanite_gui_man_page ALL DEPENDS ${gui_man_page}.gz)
install(FILES ${gui_man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT window)

# orvanite-batch(1), made by help2man from the program's own --help and --version.
find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(man_page ${CMAKE_BINARY_DIR}/man/orvanite-batch.1)
  add_custom_command(OUTPUT ${man_page}.gz
    COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${HELP2MAN} -DPROGRAM=$<TARGET_FILE:orvanite-batch>
            -DINCLUDE=${CMAKE_SOURCE_DIR}/resources/man/orvanite-batch.h2m -DOUTPUT=${man_page}
            -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
    COMMAND gzip -9nf ${man_page}
    DEPENDS orvanite-batch ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake ${CMAKE_SOURCE_DIR}/resources/man/orvanite-batch.h2m
    COMMENT "Making the manual page orvanite-batch(1)" VERBATIM)
  add_custom_target(orvanite_man_page ALL DEPENDS ${man_page}.gz)
  install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT batch)
else()
  message(WARNING "help2man was not found: the manual page orvanite-batch(1) is not made or installed "
                  "(scripts/install-deps.sh installs it)")
endif()

# Completions for the command line, where bash-completion and zsh look for them.
set(completions ${CMAKE_SOURCE_DIR}/resources/completions)
install(FILES ${completions}/orvanite-batch.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME orvanite-batch COMPONENT batch)
install(FILES ${completions}/_orvanite-batch DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions COMPONENT batch)

# Each package's licence and changelog, the changelog compressed without a time stamp as Debian wants it.
set(changelog ${CMAKE_BINARY_DIR}/doc/changelog)
add_custom_command(OUTPUT ${changelog}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/debian/changelog ${changelog}
  COMMAND gzip -9nf ${changelog}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/debian/changelog VERBATIM)
add_custom_target(orvanite_changelog ALL DEPENDS ${changelog}.gz)
foreach(package_and_component orvanite:window orvanite-batch:batch)
  string(REPLACE ":" ";" package_and_component ${package_and_component})
  list(GET package_and_component 0 package)
  list(GET package_and_component 1 component)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/copyright ${changelog}.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

# The Debian packages, one per component. Their dependencies are what the executables really link
# (dpkg-shlibdeps), plus a dictionary for the default language; the window's package depends on the
# command line's of the same version. LibreOffice, which only .doc and .rtf documents need, is
# recommended.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL batch window)
set(CPACK_PACKAGE_NAME orvanite)
set(CPACK_PACKAGE_VENDOR "The Orvanite developers")
set(CPACK_PACKAGE_CONTACT "The Orvanite developers <orvanite@users.noreply.github.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/orvanite/orvanite)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_BATCH_PACKAGE_NAME orvanite-batch)
set(CPACK_DEBIAN_BATCH_PACKAGE_DEPENDS "hunspell-en-us | hunspell-dictionary")
set(CPACK_DEBIAN_BATCH_PACKAGE_RECOMMENDS libreoffice-writer-nogui)
string(CONCAT CPACK_DEBIAN_BATCH_DESCRIPTION
  "batch spelling checker for word-processor documents (command line)\n"
  "orvanite-batch checks and corrects the spelling of many documents at once:\n"
  "Word (.docx) and OpenDocument text (.odt) natively, Word 97-2003 (.doc)\n"
  "and RTF through LibreOffice. Only misspelt words are changed, and every\n"
  "document is saved in one step.\n"
  "\n"
  "It runs without a window on any number of cores, writes a report of every\n"
  "suspect word as the run goes (CSV, JSON or JSON Lines), and can split a\n"
  "large archive into shares for many machines.")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME orvanite)
set(CPACK_COMPONENT_WINDOW_DEPENDS batch)
string(CONCAT CPACK_DEBIAN_WINDOW_DESCRIPTION
  "batch spelling checker for word-processor documents\n"
  "Orvanite checks and corrects the spelling of many documents at once:\n"
  "Word (.docx) and OpenDocument text (.odt) natively, Word 97-2003 (.doc)\n"
  "and RTF through LibreOffice. Only misspelt words are changed, and every\n"
  "document is saved in one step.\n"
  "\n"
  "This package has the window program orvanite; the command-line tool\n"
  "orvanite-batch is in the package of that name.")
include(CPack)
