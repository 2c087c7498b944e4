# vx_layer(NAME <target> [STATIC] [LIBS <libs>...] [TEST_LIBS <libs>...] [TEST_LABELS <labels>...]
#          [EXCLUDE <files>...])
#
# Builds the folder's *.cpp files (except *_test.cpp) into a shared library <target> (a static one
# with STATIC), and its *_test.cpp files into one GoogleTest executable <target>_tests registered
# with CTest.
function(vx_layer)
  cmake_parse_arguments(VX "STATIC" "NAME" "LIBS;TEST_LIBS;TEST_LABELS;EXCLUDE" ${ARGN})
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
    gtest_discover_tests(${VX_NAME}_tests DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS "${VX_NAME};${VX_TEST_LABELS}"
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
endfunction()
