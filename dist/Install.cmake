# SPDX-License-Identifier: MIT
# What is installed and how it is packaged. The programs go to
# libexec/marrowick/, and bin/ferlint is the launcher that starts them with
# an ordinary data directory; the manuals are installed compressed, with the
# licence, the changelog and a desktop entry. The benchmarks and the tests
# are not installed. `cmake --build build --target package` makes the Debian
# package (CPack DEB) from the same rules.

set(MARROWICK_PACKAGE marrowick)
set(MARROWICK_LIBEXEC_DIR ${CMAKE_INSTALL_LIBEXECDIR}/${MARROWICK_PACKAGE})
set(MARROWICK_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${MARROWICK_PACKAGE})
set(MARROWICK_MAINTAINER "the Marrowick authors <marrowick@example.org>"
    CACHE STRING "The package maintainer, name <address>")
set(MARROWICK_DIST_DIR ${CMAKE_CURRENT_BINARY_DIR}/dist)
file(MAKE_DIRECTORY ${MARROWICK_DIST_DIR})

# The launcher of the build tree, build/bin/ferlint, runs the programs built
# beside it; scripts/start uses it.
set(MARROWICK_PROGRAMS_RELATIVE "..")
set(MARROWICK_PROGRAMS_DIR ${CMAKE_CURRENT_BINARY_DIR})
set(MARROWICK_README ${CMAKE_CURRENT_SOURCE_DIR}/README.md)
configure_file(dist/ferlint.sh.in ${CMAKE_CURRENT_BINARY_DIR}/bin/ferlint @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
               GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The same script is the loaddata command under its second name.
file(CREATE_LINK ferlint ${CMAKE_CURRENT_BINARY_DIR}/bin/loaddata SYMBOLIC)

# The installed launcher is made when installing, so that it names the
# prefix actually installed to (cmake --install --prefix, or the package's).
install(TARGETS ferlint loaddata RUNTIME DESTINATION ${MARROWICK_LIBEXEC_DIR})
# The compilers' version notes (.comment) are no use in an installed program.
install(CODE "
  foreach(program ferlint loaddata)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${MARROWICK_LIBEXEC_DIR}/\${program}\"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR \"objcopy could not remove .comment from \${program}\")
    endif()
  endforeach()
")
install(CODE "
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  set(MARROWICK_PROGRAMS_DIR \"\${CMAKE_INSTALL_PREFIX}/${MARROWICK_LIBEXEC_DIR}\")
  set(MARROWICK_README \"\${CMAKE_INSTALL_PREFIX}/${MARROWICK_DOC_DIR}/README.md\")
  file(RELATIVE_PATH MARROWICK_PROGRAMS_RELATIVE \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\"
       \"\${MARROWICK_PROGRAMS_DIR}\")
  configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/dist/ferlint.sh.in\"
                 \"${MARROWICK_DIST_DIR}/ferlint\" @ONLY)
")
install(PROGRAMS ${MARROWICK_DIST_DIR}/ferlint DESTINATION ${CMAKE_INSTALL_BINDIR})
file(CREATE_LINK ferlint ${MARROWICK_DIST_DIR}/loaddata SYMBOLIC)
install(FILES ${MARROWICK_DIST_DIR}/loaddata DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manuals, compressed as Debian keeps them (gzip -9n: no name, no time, so
# the same page gives the same bytes).
set(MARROWICK_COMPRESSED)
foreach(page ferlint.1 loaddata.1)
  add_custom_command(OUTPUT ${MARROWICK_DIST_DIR}/${page}.gz
    COMMAND gzip -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/doc/${page} > ${MARROWICK_DIST_DIR}/${page}.gz
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/doc/${page}
    COMMENT "Compressing the manual ${page}" VERBATIM)
  list(APPEND MARROWICK_COMPRESSED ${MARROWICK_DIST_DIR}/${page}.gz)
  install(FILES ${MARROWICK_DIST_DIR}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# CHANGELOG.md turned into a Debian changelog.
add_custom_command(OUTPUT ${MARROWICK_DIST_DIR}/changelog.gz
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/dist/debian-changelog.sh
          ${CMAKE_CURRENT_SOURCE_DIR}/CHANGELOG.md ${MARROWICK_PACKAGE} ${MARROWICK_MAINTAINER}
          ${MARROWICK_DIST_DIR}/changelog
  COMMAND gzip -9n -f ${MARROWICK_DIST_DIR}/changelog
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/CHANGELOG.md ${CMAKE_CURRENT_SOURCE_DIR}/dist/debian-changelog.sh
  COMMENT "Making the Debian changelog" VERBATIM)
list(APPEND MARROWICK_COMPRESSED ${MARROWICK_DIST_DIR}/changelog.gz)
add_custom_target(marrowick_dist ALL DEPENDS ${MARROWICK_COMPRESSED})
install(FILES ${MARROWICK_DIST_DIR}/changelog.gz dist/copyright README.md DESTINATION ${MARROWICK_DOC_DIR})
install(FILES dist/marrowick.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES dist/marrowick.svg DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
install(FILES dist/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME ${MARROWICK_PACKAGE})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${MARROWICK_PACKAGE})
set(CPACK_PACKAGE_VENDOR "the Marrowick authors")
set(CPACK_PACKAGE_CONTACT ${MARROWICK_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps employers and applies to them on a fixed schedule")
# The summary comes first; CPack indents the lines below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A full-screen terminal program for a job seeker. It keeps one file of
employer records and files each employer under the week it is due: local
employers every five weeks, distant ones once a quarter. Once a week it
shows that week's employers, prints a mailing label for each on a printer
or into a file, and writes a mail-merge file from which a word processor
makes the cover letters.

The companion program loaddata imports employers from a spreadsheet's CSV
file.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The PDF labels draw in DejaVu Sans with cairo, which no library link names:
# the font is only a file, and cairo is loaded when a PDF is first made; so
# is Pango when the first letters are laid out, and GMime when the first
# e-mail message is made (the other libraries come from shlibdeps).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libcairo2 (>= 1.10.0), libpangocairo-1.0-0 (>= 1.44), libgmime-3.0-0 (>= 3.2.0)")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${MARROWICK_MAINTAINER})
include(CPack)
