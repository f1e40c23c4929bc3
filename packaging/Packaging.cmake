# The Debian package (cpack -G DEB in the build folder, or scripts/package.sh): the program in
# /usr/games (its recording checker in /usr/lib/games/trazo), its four archives in
# /usr/share/games/trazo, where the program finds them from its own place, its bash completion,
# the menu entry, the icon at the theme's sizes, the AppStream data, the manual page, the copyright
# file and the changelog. The package's dependencies are the libraries the program links, as
# dpkg-shlibdeps names them. scripts/package.sh builds it with Debian's hardening flags and the
# file times of the last commit, so that two builds of one commit give the same bytes.
set(PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
# The version is the changelog's latest, and the program's own (--version) must be the same.
file(STRINGS ${PACKAGING_DIR}/changelog CHANGELOG_HEAD LIMIT_COUNT 1)
string(REGEX REPLACE "^trazo \\(([^)]+)\\).*" "\\1" TRAZO_VERSION "${CHANGELOG_HEAD}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PACKAGING_DIR}/changelog)
if(NOT TRAZO_VERSION STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog names version ${TRAZO_VERSION}, the project "
                      "${PROJECT_VERSION}: give both the same")
endif()
# The folders the package makes are rwxr-xr-x whatever the builder's umask (under umask 002 they
# came out group-writable, and so did /usr/share/games/trazo once installed); its files have
# their own modes from install() already.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
# Installing (and so packaging) builds only what it installs (scripts/package.sh names it), not
# the tests and benchmarks.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS trazo RUNTIME DESTINATION games)
# The checker that `trazo --verify` runs, where the installed trazo looks for it.
install(TARGETS trazo-verify RUNTIME DESTINATION lib/games/trazo)
install(FILES ${PACKAGING_DIR}/trazo.bash-completion DESTINATION share/bash-completion/completions
        RENAME trazo)
# A stripped program keeps sections nothing reads at run time (the compiler's .comment, a bare
# .note): take them out as Debian's own packages do.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  foreach(program games/trazo lib/games/trazo/trazo-verify)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program}\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()")
install(FILES ${CMAKE_BINARY_DIR}/data/ONLY.ONE ${CMAKE_BINARY_DIR}/data/DATA.ONE
              ${CMAKE_BINARY_DIR}/data/AUDIO.ONE ${CMAKE_BINARY_DIR}/data/VIDEO.ONE
        DESTINATION share/games/trazo)
install(FILES ${PACKAGING_DIR}/org.trazo.Trazo.desktop DESTINATION share/applications)
install(FILES ${PACKAGING_DIR}/org.trazo.Trazo.metainfo.xml DESTINATION share/metainfo)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION share/icons/hicolor)

# Manual pages and changelogs go compressed, without a time stamp, so that every build gives the
# same bytes.
set(MAN_PAGE ${CMAKE_BINARY_DIR}/trazo.6.gz)
add_custom_command(OUTPUT ${MAN_PAGE}
                   COMMAND gzip -9n -c ${PACKAGING_DIR}/trazo.6 > ${MAN_PAGE}
                   DEPENDS ${PACKAGING_DIR}/trazo.6
                   COMMENT "Compressing the manual page")
set(CHANGELOG ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${CHANGELOG}
                   COMMAND gzip -9n -c ${PACKAGING_DIR}/changelog > ${CHANGELOG}
                   DEPENDS ${PACKAGING_DIR}/changelog
                   COMMENT "Compressing the changelog")
add_custom_target(package_docs ALL DEPENDS ${MAN_PAGE} ${CHANGELOG})
install(FILES ${MAN_PAGE} DESTINATION share/man/man6)
install(FILES ${PACKAGING_DIR}/copyright ${CHANGELOG} DESTINATION share/doc/trazo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trazo)
set(CPACK_PACKAGE_VERSION ${TRAZO_VERSION})
# The project's own address, which takes no mail.
set(CPACK_PACKAGE_CONTACT "Trazo maintainers <maintainers@users.noreply.c-seed-8d42c7f0.example>")
# The first line is the summary; CPack indents the rest as Debian's long description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[territory-claiming arcade game
Steer a point over the field and draw trails across open ground: every region
a closed trail cuts off without a monster in it is claimed and shows the
level's picture. Claim 75 % to win the level. Fourteen levels, module music,
keyboard or gamepad, full screen or in a window.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
