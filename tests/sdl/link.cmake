# link.cmake -- the SDL host's tests: its key translation, and the live host under Xlib and the binary
find_package(X11 REQUIRED)
target_link_libraries(quelbor_tests_sdl PRIVATE quelbor_sdl X11::X11)
target_compile_definitions(quelbor_tests_sdl PRIVATE QUELBOR_BINARY="$<TARGET_FILE:quelbor>")
add_dependencies(quelbor_tests_sdl quelbor)
