# Installation and the Debian package: `cmake --install` puts the two programs in games/, their
# manual pages in share/man/man6, the desktop entry, the AppStream metainfo and the icons under
# share/, the README, the changes, the copyright and the Debian changelog in share/doc/brimfrost;
# `cpack -G DEB` packs the same into brimfrost_VERSION_ARCH.deb. The target installed-files
# builds everything the install takes (scripts/play builds it).
include(GNUInstallDirs)

set(BRIMFROST_APP_ID org.brimfrost.Brimfrost)
# Debian keeps games in games/ (/usr/games and /usr/local/games are on its PATH) and their manual
# pages in section 6.
set(BRIMFROST_PROGRAM_DIR games CACHE STRING "Where cmake --install puts brimfrost and brimfrost-run, under the prefix")
set(BRIMFROST_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/brimfrost)
set(BRIMFROST_MAN_DIR ${CMAKE_INSTALL_MANDIR}/man6)

# The Debian changelog is the one record of the package's versions and of who made them: its
# first entry must be this version, and its maintainer is the package's.
file(STRINGS data/changelog changelog)
list(GET changelog 0 latest)
if(NOT latest MATCHES "^brimfrost \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "data/changelog: the first entry is not version ${PROJECT_VERSION}: ${latest}")
endif()
list(FILTER changelog INCLUDE REGEX "^ -- ")
list(GET changelog 0 signed)
string(REGEX REPLACE "^ -- ([^<>]+ <[^<>]+>)  .*$" "\\1" BRIMFROST_MAINTAINER "${signed}")

set(generated)
set(programs brimfrost-run)
if(BRIMFROST_DESKTOP)
  list(APPEND programs brimfrost)
endif()

find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)
# The manual pages are the programs' own --help and --version, so they never drift from them.
set(brimfrost-run_manual_name "the game without a window, on a virtual clock")
set(brimfrost_manual_name "the game in a window")
foreach(program ${programs})
  set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.6)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
    COMMAND ${HELP2MAN} --no-info --section 6 --source Brimfrost --name ${${program}_manual_name}
      --output ${page} $<TARGET_FILE:${program}>
    COMMAND ${GZIP} -9nf ${page}
    DEPENDS ${program}
    COMMENT "Writing the manual page of ${program}"
    VERBATIM)
  list(APPEND generated ${page}.gz)
  install(TARGETS ${program} RUNTIME DESTINATION ${BRIMFROST_PROGRAM_DIR})
  install(FILES ${page}.gz DESTINATION ${BRIMFROST_MAN_DIR})
endforeach()

set(changelog_gz ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/data/changelog ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog
  COMMAND ${GZIP} -9nf ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog
  DEPENDS data/changelog
  COMMENT "Compressing the Debian changelog"
  VERBATIM)
list(APPEND generated ${changelog_gz})
install(FILES README.md CHANGELOG.md data/copyright ${changelog_gz} DESTINATION ${BRIMFROST_DOC_DIR})

if(BRIMFROST_DESKTOP)
  install(FILES data/${BRIMFROST_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES data/${BRIMFROST_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The icon is drawn by the build from the game's own textures, at the sizes desktops ask for.
  foreach(size 32 48 64 128 256)
    set(icon ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}/${BRIMFROST_APP_ID}.png)
    add_custom_command(OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}
      COMMAND brimfrost-icon ${icon} ${size}
      DEPENDS brimfrost-icon
      COMMENT "Drawing the ${size} x ${size} icon")
    list(APPEND generated ${icon})
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()
add_custom_target(brimfrost-data ALL DEPENDS ${generated})
add_custom_target(installed-files)
add_dependencies(installed-files ${programs} brimfrost-data)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brimfrost)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "first-person shooter in 320 x 200 and 256 colours")
# Lines of at most 80 columns, as Debian's descriptions take them.
set(CPACK_PACKAGE_DESCRIPTION "Fight twenty enemies and your own reprogrammed robot bodyguard out of the
Wight House with a plasma gun and a machine gun: one level of textured walls,
ice blocks to shoot out and a live map of the house. The game plays in a
window (brimfrost) or headless (brimfrost-run), and its recordings replay
exactly.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BRIMFROST_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries the programs link (SDL2, libpng, zlib) found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
