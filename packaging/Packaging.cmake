# What `cmake --install` puts where, and the Debian package cpack builds
# from it (cpack -G DEB in the build folder). Tests and benchmarks are never
# installed.
include(GNUInstallDirs)
set(TW_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tarnwick)

set(_tw_programs tarnwick tarnwick-sim)
if(TARGET tarnwick-gui)
  list(APPEND _tw_programs tarnwick-gui)
endif()
install(TARGETS ${_tw_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages, gzipped as Debian wants them (-n: no name or time stamp, so
# the package builds the same twice).
find_program(TW_GZIP gzip REQUIRED)
set(_tw_pages tarnwick.1 tarnwick-sim.1)
if(TARGET tarnwick-gui)
  list(APPEND _tw_pages tarnwick-gui.1)
endif()
set(_tw_gz)
foreach(_page ${_tw_pages})
  set(_out ${CMAKE_BINARY_DIR}/packaging/${_page}.gz)
  add_custom_command(OUTPUT ${_out}
    COMMAND ${TW_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/docs/man/${_page} > ${_out}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${_page} VERBATIM)
  install(FILES ${_out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  list(APPEND _tw_gz ${_out})
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
set(_changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${_changelog_gz}
  COMMAND ${TW_GZIP} -9n -c ${CMAKE_BINARY_DIR}/packaging/changelog > ${_changelog_gz}
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog VERBATIM)
list(APPEND _tw_gz ${_changelog_gz})
# Built with `all`, so that install and cpack find them.
add_custom_target(tw_package_docs ALL DEPENDS ${_tw_gz})

install(FILES ${_changelog_gz} ${CMAKE_CURRENT_LIST_DIR}/copyright ${PROJECT_SOURCE_DIR}/README.md
  DESTINATION ${TW_DOC_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${TW_DOC_DIR}/examples
  FILES_MATCHING PATTERN "*.txt")
install(FILES ${CMAKE_CURRENT_LIST_DIR}/completion/tarnwick
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
# bash-completion loads a file by the command's name.
foreach(_alias tarnwick-gui tarnwick-sim)
  install(CODE "file(CREATE_LINK tarnwick
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/bash-completion/completions/${_alias}\" SYMBOLIC)")
endforeach()
if(TARGET tarnwick-gui)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/tarnwick-gui.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/tarnwick.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VENDOR "Tarnwick developers")
set(CPACK_PACKAGE_CONTACT "Tarnwick developers <tarnwick@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration utility for QTR-5100 BACnet/IP field controllers")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Finds the QTR-5100 family controllers on a BACnet/IP network, reads their\nidentity and clock, sets their time, checks plain-text configuration files,\nwrites them into controllers and reads configurations back. Holds the\ncommand-line tool tarnwick, the dialog tarnwick-gui and the simulated\ncontroller tarnwick-sim.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Only the files above: no component of the build's own libraries or tests.
set(CPACK_GENERATOR DEB)
include(CPack)
