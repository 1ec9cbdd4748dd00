# Installing (cmake --install) and the Debian package (make package). The layout:
#   <prefix>/lib/orvanite/       the program folder: the executables and the files they expect beside them
#   <prefix>/bin/orvanite, orvanite-batch
#                                relative symbolic links into the program folder (the programs find their
#                                folder through the real path of the executable, so the links work)
#   <prefix>/share/applications, metainfo, icons/hicolor, man/man1
#                                the menu entry, AppStream metainfo, icon and manual pages
include(GNUInstallDirs)

set(ORVANITE_APP_ID io.github.orvanite.Orvanite)
set(ORVANITE_INSTALL_PROGRAM_DIR lib/orvanite CACHE STRING "The program folder, relative to the install prefix")

install(TARGETS orvanite orvanite-batch RUNTIME DESTINATION ${ORVANITE_INSTALL_PROGRAM_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/program/ DESTINATION ${ORVANITE_INSTALL_PROGRAM_DIR})

# The links are made here and installed as links; relative, so that DESTDIR and chroots keep them working.
file(RELATIVE_PATH link_target /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${ORVANITE_INSTALL_PROGRAM_DIR})
set(link_dir ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${link_dir})
foreach(program orvanite orvanite-batch)
  file(CREATE_LINK ${link_target}/${program} ${link_dir}/${program} SYMBOLIC)
  install(FILES ${link_dir}/${program} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

set(desktop ${CMAKE_SOURCE_DIR}/resources/desktop)
install(FILES ${desktop}/${ORVANITE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop}/${ORVANITE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
set(icons ${CMAKE_SOURCE_DIR}/resources/icons)
set(theme ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${icons}/orvanite.svg DESTINATION ${theme}/scalable/apps RENAME ${ORVANITE_APP_ID}.svg)
foreach(size 48 256)
  install(FILES ${icons}/orvanite-${size}.png DESTINATION ${theme}/${size}x${size}/apps RENAME ${ORVANITE_APP_ID}.png)
endforeach()

# orvanite(1), written by hand (the window program has no --help), compressed as Debian wants it.
set(gui_man_page ${CMAKE_BINARY_DIR}/man/orvanite.1)
add_custom_command(OUTPUT ${gui_man_page}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/resources/man/orvanite.1 ${gui_man_page}
  COMMAND gzip -9nf ${gui_man_page}
  DEPENDS ${CMAKE_SOURCE_DIR}/resources/man/orvanite.1 VERBATIM)
add_custom_target(orvanite_gui_man_page ALL DEPENDS ${gui_man_page}.gz)
install(FILES ${gui_man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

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
  install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(WARNING "help2man was not found: the manual page orvanite-batch(1) is not made or installed "
                  "(scripts/install-deps.sh installs it)")
endif()

# The Debian package: its dependencies are what the executables really link (dpkg-shlibdeps), plus the
# default dictionary; LibreOffice, which only .doc and .rtf documents need, is recommended.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvanite)
set(CPACK_PACKAGE_VENDOR "The Orvanite developers")
set(CPACK_PACKAGE_CONTACT "The Orvanite developers <orvanite@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch spelling checker for word-processor documents")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Orvanite checks and corrects the spelling of many documents at once:\n"
  "Word (.docx) and OpenDocument text (.odt) natively, Word 97-2003 (.doc)\n"
  "and RTF through LibreOffice. Only misspelt words are changed, and every\n"
  "document is saved in one step.\n"
  "\n"
  "The package has the window program orvanite and the command-line tool\n"
  "orvanite-batch, which can split a large archive into shares for many\n"
  "machines.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/orvanite/orvanite)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS hunspell-en-us)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libreoffice-writer-nogui)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
