# tests.cmake -- the test programs: one for each src/ folder, the shared fixtures, the end-to-end scripts
#
# Included by the top-level CMakeLists.txt in the full build, once the hosts are defined.
include(GoogleTest)
find_package(GTest REQUIRED)

# Each folder under tests/ is the test program of the src/ folder of its name; tests/support holds
# the fixtures and reference renderers they share, tests/e2e the end-to-end scripts.
file(GLOB quelbor_test_support CONFIGURE_DEPENDS tests/support/*.cpp)
add_library(quelbor_test_support STATIC ${quelbor_test_support})
target_include_directories(quelbor_test_support PUBLIC src tests)
target_link_libraries(quelbor_test_support PUBLIC quelbor_scripted GTest::gtest)
# A command line run through the shell finds quelbor-render first on PATH, as once installed.
target_compile_definitions(quelbor_test_support PRIVATE
  QUELBOR_RENDER_BINARY="$<TARGET_FILE:quelbor-render>")

# MPFR: the generator of the exponential's table (tools/exp_table), the reference renderer's view
# sines and cosines, and the tests that check the program's table and trigonometry against
# correctly rounded values. Required: without it the exactness tests could not run.
find_library(MPFR_LIBRARY mpfr)
find_library(GMP_LIBRARY gmp)
find_path(MPFR_INCLUDE_DIR mpfr.h)
if(NOT (MPFR_LIBRARY AND GMP_LIBRARY AND MPFR_INCLUDE_DIR))
  message(FATAL_ERROR "MPFR not found: install libmpfr-dev (tools/install-deps.sh)")
endif()
add_library(quelbor_mpfr INTERFACE)
target_include_directories(quelbor_mpfr INTERFACE ${MPFR_INCLUDE_DIR} tools/exp_table)
target_link_libraries(quelbor_mpfr INTERFACE ${MPFR_LIBRARY} ${GMP_LIBRARY})
add_executable(quelbor_make_exp_table tools/exp_table/make_exp_table.cpp)
target_link_libraries(quelbor_make_exp_table PRIVATE quelbor_mpfr)
target_link_libraries(quelbor_test_support PUBLIC quelbor_mpfr)

file(GLOB quelbor_test_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*)
foreach(dir ${quelbor_test_dirs})
  get_filename_component(area ${dir} NAME)
  if(NOT IS_DIRECTORY ${dir} OR area STREQUAL "support" OR area STREQUAL "e2e")
    continue()
  endif()
  file(GLOB area_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT area_sources)
    continue()
  endif()
  add_executable(quelbor_tests_${area} ${area_sources})
  target_link_libraries(quelbor_tests_${area} PRIVATE quelbor_test_support GTest::gtest_main)
  if(EXISTS ${dir}/link.cmake)
    include(${dir}/link.cmake)
  endif()
  gtest_discover_tests(quelbor_tests_${area} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endforeach()

add_subdirectory(tests/e2e)
