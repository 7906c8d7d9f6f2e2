# Installation and the Debian package: `cmake --install` puts the two programs in bin/, the
# desktop entry, the AppStream metainfo and the icon under share/, the README in share/doc;
# `cpack -G DEB` packs the same into brimfrost_VERSION_ARCH.deb.
include(GNUInstallDirs)

set(BRIMFROST_APP_ID org.brimfrost.Brimfrost)

install(TARGETS brimfrost-run RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brimfrost)

if(BRIMFROST_DESKTOP)
  install(TARGETS brimfrost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES data/${BRIMFROST_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES data/${BRIMFROST_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The icon is drawn by the build from the game's own textures, at two sizes of whole multiples.
  foreach(size 64 256)
    set(icon ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}/${BRIMFROST_APP_ID}.png)
    add_custom_command(OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}
      COMMAND brimfrost-icon ${icon} ${size}
      DEPENDS brimfrost-icon
      COMMENT "Drawing the ${size} x ${size} icon")
    list(APPEND icons ${icon})
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(brimfrost-icons ALL DEPENDS ${icons})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brimfrost)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "first-person shooter in 320 x 200 and 256 colours")
set(CPACK_PACKAGE_DESCRIPTION "Brimfrost: fight twenty enemies and a robot out of the Wight House, \
with a plasma gun and a machine gun, in a window or headless (brimfrost-run), with recordings \
that replay exactly.")
set(CPACK_PACKAGE_CONTACT "Brimfrost maintainers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries the programs link (SDL2, libpng, zlib) found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
