# quips_library(NAME LIBS...): a static library of every .cpp in the calling folder.
function(quips_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# quips_tests(FOLDER LIBS...): one GoogleTest executable of every *_test.cpp in tests/FOLDER,
# registered with CTest. Nothing is made while the folder holds no test yet.
function(quips_tests folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name "${folder}_test")
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest_main GTest::gmock)
  # Fixture files are found from the source tree, whatever path the compiler was handed.
  target_compile_definitions(${name} PRIVATE QUIPS_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()

# quips_fuzzer(NAME SOURCE LIBS...): one libFuzzer target.
function(quips_fuzzer name source)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
