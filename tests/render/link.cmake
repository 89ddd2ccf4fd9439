# link.cmake -- the batch renderer's tests: its library, and both executables run as a user would
target_link_libraries(quelbor_tests_render PRIVATE quelbor_render)
target_compile_definitions(quelbor_tests_render PRIVATE
  QUELBOR_RENDER_BINARY="$<TARGET_FILE:quelbor-render>" QUELBOR_BINARY="$<TARGET_FILE:quelbor>")
add_dependencies(quelbor_tests_render quelbor-render quelbor)
