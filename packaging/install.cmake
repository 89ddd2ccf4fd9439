# install.cmake -- what `cmake --install` puts in place, and the Debian package CPack makes of it
#
# Included at the end of the top-level CMakeLists.txt in the full build, once the programs exist.
include(GNUInstallDirs)

set(quelbor_packaging ${CMAKE_CURRENT_LIST_DIR})

install(TARGETS quelbor quelbor-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${quelbor_packaging}/quelbor-example DESTINATION ${CMAKE_INSTALL_BINDIR})
# Manual pages and the changelog gzipped as Debian keeps them (-n: no name or time stamp inside,
# so the same sources give the same bytes).
set(quelbor_gzipped)
foreach(file man/quelbor.1 man/quelbor-example.1 man/quelbor-render.1 doc/changelog)
  get_filename_component(name ${file} NAME)
  set(out ${CMAKE_BINARY_DIR}/packaging/${file}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/man
            ${CMAKE_BINARY_DIR}/packaging/doc
    COMMAND sh -c "gzip -9 -n -c \"$1\" >\"$2\"" sh ${quelbor_packaging}/${name} ${out}
    DEPENDS ${quelbor_packaging}/${name} VERBATIM)
  list(APPEND quelbor_gzipped ${out})
endforeach()
add_custom_target(quelbor_gzipped_docs ALL DEPENDS ${quelbor_gzipped})
install(FILES ${CMAKE_BINARY_DIR}/packaging/man/quelbor.1.gz
              ${CMAKE_BINARY_DIR}/packaging/man/quelbor-example.1.gz
              ${CMAKE_BINARY_DIR}/packaging/man/quelbor-render.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/packaging/doc/changelog.gz ${quelbor_packaging}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
# Lines of at most 80 characters, as Debian's policy asks.
set(CPACK_PACKAGE_DESCRIPTION
    "quelbor builds a random three-dimensional stone field, shows a slice through\n"
    "it in a 640x480, 256-colour window, lets you fly the slice with the keyboard,\n"
    "renders it at full resolution and saves colour-mapped TGA images. Every pixel\n"
    "is exactly what the program's arithmetic rules define, on every machine. Four\n"
    "example scenes are included.")
string(CONCAT CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripped as Debian's dh_strip strips programs: no symbols, no .comment or .note section.
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${quelbor_packaging}/strip_programs.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
