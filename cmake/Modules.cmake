# The test script builds with CMAKE_UNITY_BUILD: the sources of a target are compiled eight to a file, so
# that the headers are parsed once for eight. Names that two files of one target both define at file scope
# (an anonymous namespace or static) then meet in one file; until such a name is folded into a shared header,
# the files that define it again are compiled on their own.
function(unity_build_apart)
  if(ARGN)
    set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# A gauge module is built twice from the same sources: a static library that the tests link, and a shared
# library for the host that exports only ImportTable and Linkage, as the simulator expects.
function(add_gauge_module name static_lib)
  add_library(${name} SHARED ${CMAKE_SOURCE_DIR}/cmake/module_anchor.cpp)
  target_link_libraries(${name} PRIVATE -Wl,--whole-archive ${static_lib} -Wl,--no-whole-archive)
  target_link_libraries(${name} PRIVATE $<TARGET_PROPERTY:${static_lib},INTERFACE_LINK_LIBRARIES>)
  target_link_options(${name} PRIVATE -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/gauge_exports.map)
  # Clang links the sanitizer runtime into executables only: a module then takes those symbols from the host
  # at load time, so an undefined-symbol check at link time cannot pass there.
  if(NOT (SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/gauge_exports.map
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/modules)
endfunction()

# One test program per folder of tests; every *_test.cpp in it is compiled in. SINGLE_THREADED marks a folder
# whose tests and code under test start no threads: the ThreadSanitizer build leaves it out, as it has
# nothing to find there and the time goes to the threaded tests. APART names the files that the unity build
# compiles on their own (see unity_build_apart).
function(add_test_folder name)
  cmake_parse_arguments(T "SINGLE_THREADED" "" "LIBS;APART" ${ARGN})
  if(T_SINGLE_THREADED AND SANITIZE STREQUAL "thread")
    return()
  endif()
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  add_executable(${name} ${_srcs})
  unity_build_apart(${T_APART})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_options(${name} PRIVATE ${TEST_OPTIMIZE})
  target_compile_definitions(${name} PRIVATE TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/data"
                             TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  # Each build's tests keep their scratch folders in the build: two builds testing on one machine at once
  # (a sanitizer build beside a plain one) wrote the same folders under /tmp and failed each other's tests.
  set(_tmp ${CMAKE_BINARY_DIR}/test-tmp)
  file(MAKE_DIRECTORY ${_tmp})
  if(TESTS_PER_PROGRAM)
    # A sanitizer build spends a third of a second starting each process (relocations, shadow memory, the
    # leak scan at exit); a process per test was most of its test time. The program's own output names the
    # test that failed.
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES TIMEOUT 1500 ENVIRONMENT TEST_TMPDIR=${_tmp})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600 ENVIRONMENT TEST_TMPDIR=${_tmp})
  endif()
endfunction()
