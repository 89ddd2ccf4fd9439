# link.cmake -- the SDL key translation lives in the SDL front end's library
target_link_libraries(quelbor_tests_keys_sdl PRIVATE quelbor_sdl)
