# install.cmake -- what `cmake --install` puts in place, and the Debian package CPack makes of it
#
# Included at the end of the top-level CMakeLists.txt in the full build, once the programs exist.
include(GNUInstallDirs)

set(quelbor_packaging ${CMAKE_CURRENT_LIST_DIR})

install(TARGETS quelbor quelbor-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${quelbor_packaging}/quelbor-example DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${quelbor_packaging}/quelbor.1 ${quelbor_packaging}/quelbor-example.1
              ${quelbor_packaging}/quelbor-render.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The example scenes, read-only references that quelbor-example copies from.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quelbor/examples)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/images DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

install(FILES ${quelbor_packaging}/quelbor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 64 128)
  install(FILES ${quelbor_packaging}/icons/quelbor-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME quelbor.png)
endforeach()

# cpack -G DEB in the release build: a package for /usr whose dependencies dpkg-shlibdeps reads
# from the programs themselves.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quelbor)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_CONTACT "quelbor maintainers <maintainers@users.noreply.c-seed-d2d9784c.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive generator of procedural stone textures")
set(CPACK_PACKAGE_DESCRIPTION
    "quelbor builds a random three-dimensional stone field, shows a slice through it in a\n"
    "640x480, 256-colour window, lets you fly the slice with the keyboard, renders it at full\n"
    "resolution and saves colour-mapped TGA images. Every pixel is exactly what the program's\n"
    "arithmetic rules define, on every machine. Four example scenes are included.")
string(CONCAT CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
