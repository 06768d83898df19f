# The Debian package: `cmake --build build --target package`, or `cpack -G DEB` in the
# build directory, makes build/nova-gate_VERSION-1_ARCH.deb from the install rules above.
# The package lays the game out as Debian keeps games: the program in /usr/games, its
# manual page and changelog gzipped, the libraries it needs found by dpkg-shlibdeps.

set(NOVA_HOMEPAGE "https://github.com/novagate/nova-gate")
set(NOVA_SCREENSHOTS_URL "https://raw.githubusercontent.com/novagate/nova-gate/main/docs/screenshots")
set(NOVA_MAINTAINER "NOVA-GATE maintainers <maintainers@users.noreply.c-seed-0fdb0fee.example>")

# The software centres' entry (AppStream), for every install.
configure_file(data/io.github.novagate.NovaGate.metainfo.xml.in io.github.novagate.NovaGate.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/io.github.novagate.NovaGate.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Debian wants its changelog compressed without a time stamp, so the package is the same
# however often it is built.
find_program(NOVA_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/debian
  COMMAND ${NOVA_GZIP} -9nc ${CMAKE_SOURCE_DIR}/data/debian/changelog > ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz
  DEPENDS data/debian/changelog
  VERBATIM)
add_custom_target(nova_debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz)

# At the package's install only (cpack sets NOVA_DEBIAN_PACKAGE): the program moves from
# bin/ to games/. Both lie just under the prefix, so the program finds its modules from
# there by the same relative path (NOVA_MODULE_FROM_BINARY); a program configured into
# another folder stays there.
install(CODE "
  if(NOVA_DEBIAN_PACKAGE)
    set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    if(\"${CMAKE_INSTALL_BINDIR}\" STREQUAL \"bin\")
      file(MAKE_DIRECTORY \"\${root}/games\")
      file(RENAME \"\${root}/bin/nova-gate\" \"\${root}/games/nova-gate\")
      file(REMOVE_RECURSE \"\${root}/bin\")
    endif()
    execute_process(COMMAND \"${NOVA_GZIP}\" -9nf \"\${root}/${CMAKE_INSTALL_MANDIR}/man6/nova-gate.6\" COMMAND_ERROR_IS_FATAL ANY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\" TYPE FILE
      FILES \"${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz\")
  endif()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nova-gate)
set(CPACK_PACKAGE_VENDOR "NOVA-GATE maintainers")
set(CPACK_PACKAGE_CONTACT "${NOVA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "space action and strategy game in a PC's text mode")
set(CPACK_PACKAGE_DESCRIPTION "Fly your ship through two stages: dodge the meteor field, shoot down the KING
that guards it, then pick three warriors for the General's battle against its
commanders. Between the stages, Upgrade HQ makes your team and your ship
stronger.

The game draws an 80 x 25 character screen in the 16 colours of a PC's text
mode and plays its tones and tunes through the sound card, in a window of its
own or in a terminal. Every game can be recorded as a demo and replayed, and a
demo can be exported as an asciicast recording, a WAV file, a video (WebM or
MP4) or a PNG picture.")
# Installed with DESTDIR under the prefix /usr, so that the manual page names the paths
# the package installs, not those of cpack's staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_CUSTOM_INSTALL_VARIABLES NOVA_DEBIAN_PACKAGE=ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)  # a new revision wants its entry in data/debian/changelog
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${NOVA_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
