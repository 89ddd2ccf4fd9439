# link.cmake -- STONE.LOG's lines are run through the shell as the batch renderer's command lines
add_dependencies(quelbor_tests_params quelbor-render)
