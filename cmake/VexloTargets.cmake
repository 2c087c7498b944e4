# vx_layer(NAME <target> [STATIC] [LIBS <libs>...] [TEST_LIBS <libs>...] [TEST_LABELS <label>]
#          [TEST_FIXTURES <fixtures>...] [EXCLUDE <files>...])
#
# Builds the folder's *.cpp files (except *_test.cpp) into a shared library <target> (a static one
# with STATIC), and its *_test.cpp files into one GoogleTest executable <target>_tests registered
# with CTest. TEST_LABELS gives its tests one label ("threads": ThreadSanitizer runs them and the
# `threaded_tests` target builds them; the discovery writes a list of labels unquoted, so only one
# reaches CTest). TEST_FIXTURES names the CTest fixtures its tests require.
function(vx_layer)
  cmake_parse_arguments(VX "STATIC" "NAME;TEST_LABELS" "LIBS;TEST_LIBS;TEST_FIXTURES;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(tests)
    list(REMOVE_ITEM sources ${tests})
  endif()
  foreach(excluded IN LISTS VX_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(sources)
    if(VX_STATIC)
      add_library(${VX_NAME} STATIC ${sources})
    else()
      add_library(${VX_NAME} SHARED ${sources})
    endif()
    target_include_directories(${VX_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${VX_NAME} PUBLIC ${VX_LIBS})
  else()
    # Headers only, so far.
    add_library(${VX_NAME} INTERFACE)
    target_include_directories(${VX_NAME} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${VX_NAME} INTERFACE ${VX_LIBS})
  endif()
  if(tests)
    add_executable(${VX_NAME}_tests ${tests})
    target_link_libraries(${VX_NAME}_tests PRIVATE ${VX_NAME} ${VX_TEST_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    # GoogleTest's headers are the heaviest part of most test files: parsed once per binary.
    target_precompile_headers(${VX_NAME}_tests PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    # GCC 12 and 13 take std::string concatenations inlined at -O2 for writes out of bounds
    # (false -Warray-bounds and -Wstringop-overflow reports from libstdc++'s char_traits, known
    # upstream); the tests join strings everywhere, so the two are off for them alone.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 14)
      target_compile_options(${VX_NAME}_tests PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
    endif()
    set(properties "")
    if(VX_TEST_LABELS)
      list(APPEND properties LABELS ${VX_TEST_LABELS})
    endif()
    if(VX_TEST_LABELS STREQUAL "threads")
      # What the ThreadSanitizer run builds: the threaded tests and what they start.
      if(NOT TARGET threaded_tests)
        add_custom_target(threaded_tests)
      endif()
      add_dependencies(threaded_tests ${VX_NAME}_tests)
    endif()
    if(VX_TEST_FIXTURES)
      # One fixture per test, for the same reason as the labels.
      list(LENGTH VX_TEST_FIXTURES count)
      if(count GREATER 1)
        message(FATAL_ERROR "${VX_NAME}: one test fixture at most")
      endif()
      list(APPEND properties FIXTURES_REQUIRED ${VX_TEST_FIXTURES})
    endif()
    gtest_discover_tests(${VX_NAME}_tests DISCOVERY_MODE PRE_TEST
      PROPERTIES ${properties}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
endfunction()
