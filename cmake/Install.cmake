# What `cmake --install` puts where (GNUInstallDirs), and the packages CPack makes of it (DEB, TGZ).
# Every desktop file carries the one application id below.
include(GNUInstallDirs)
set(VELOTRIX_APP_ID "com.korvane.velotrix")
set(VELOTRIX_ICON_SIZES 16 32 48 64 128 256 512)

install(TARGETS velotrix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The balance table is a designer's tool: it races the cars of a content folder and prints the table.
# Installed under the game's name; stripped as install(TARGETS) strips (cmake --install --strip, cpack).
install(PROGRAMS $<TARGET_FILE:balance> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME velotrix-balance)
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/velotrix-balance\")
endif()")

# Only what the game reads: the format notes and the sound checks' test tone stay in the checkout.
install(DIRECTORY content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/velotrix/content
  PATTERN README.md EXCLUDE PATTERN test_tone_* EXCLUDE)

# Icons: drawn by the picture generator at every size (not scaled down from one picture), so the
# small ones stay sharp.
set(VELOTRIX_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(icon_files "")
foreach(size ${VELOTRIX_ICON_SIZES})
  list(APPEND icon_files ${VELOTRIX_ICON_DIR}/icon_${size}.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND make_pictures --icons ${VELOTRIX_ICON_DIR} > /dev/null
  DEPENDS make_pictures
  COMMENT "Drawing the icons")
add_custom_target(velotrix_icons ALL DEPENDS ${icon_files})
foreach(size ${VELOTRIX_ICON_SIZES})
  install(FILES ${VELOTRIX_ICON_DIR}/icon_${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${VELOTRIX_APP_ID}.png)
endforeach()

configure_file(packaging/velotrix.desktop.in ${CMAKE_BINARY_DIR}/packaging/${VELOTRIX_APP_ID}.desktop @ONLY)
# The date of this version's release, named in the metainfo beside the version.
set(VELOTRIX_RELEASE_DATE "2026-12-26")
configure_file(packaging/velotrix.metainfo.xml.in ${CMAKE_BINARY_DIR}/packaging/${VELOTRIX_APP_ID}.metainfo.xml
  @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${VELOTRIX_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${VELOTRIX_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
configure_file(packaging/velotrix.6.in ${CMAKE_BINARY_DIR}/packaging/velotrix.6 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/velotrix.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Packages: `cpack -G DEB` and `cpack -G TGZ` in the build folder.
set(CPACK_PACKAGE_NAME velotrix)
set(CPACK_PACKAGE_VENDOR "Korvane")
set(CPACK_PACKAGE_CONTACT "Korvane Games <games@korvane.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Single-player drag-racing game")
set(CPACK_PACKAGE_DESCRIPTION "Buy cars, install upgrade stages and race a computer-driven opponent
down a straight road: a judged launch, hand shifting with perfect shifts, nitro,
rewards and levels.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_INSTALL_DIRECTORY velotrix)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts the text is drawn with are found through fontconfig at run time, not linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# Names in other scripts (a Japanese nickname) are drawn from whatever font has their letters.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fonts-noto-cjk | fonts-vlgothic")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_GENERATOR DEB TGZ)
# The Debian package installs under /usr; the .tar.gz holds the install tree as it is (bin/, share/).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/CPackOptions.cmake)
include(CPack)

# The program finds its installed content relative to itself, so the installed tree can be moved.
file(RELATIVE_PATH VELOTRIX_RELATIVE_CONTENT ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_DATADIR}/velotrix/content)
target_compile_definitions(velotrix_program PRIVATE VELOTRIX_RELATIVE_CONTENT="${VELOTRIX_RELATIVE_CONTENT}")
