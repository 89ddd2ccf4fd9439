# link.cmake -- the exponential's table and the view's sines and cosines are checked against MPFR
target_link_libraries(quelbor_tests_synth PRIVATE quelbor_mpfr)
