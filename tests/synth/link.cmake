# link.cmake -- the exponential's table and the view's sines and cosines are checked against MPFR
if(TARGET quelbor_mpfr)
  target_link_libraries(quelbor_tests_synth PRIVATE quelbor_mpfr)
endif()
