# Helpers shared by every folder's CMakeLists.txt.

# The project's own folder, also when another build adds it with add_subdirectory.
set(BRM_SOURCE_ROOT ${PROJECT_SOURCE_DIR})
option(BRM_LIBFUZZER "Link fuzz targets with libFuzzer (clang only)" OFF)
if(BRM_LIBFUZZER)
  # Coverage for libFuzzer in every library the targets call, not only in the targets.
  add_compile_options(-fsanitize=fuzzer-no-link)
  # Fuzzing builds lower the readers' size limits (see picture_io.h): a short input that declares
  # a legitimately large picture would otherwise spend the run allocating and filling it.
  add_compile_definitions(FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION)
endif()
# Real files written by other programs, kept beside the project (a checkout kept elsewhere names
# the folder with -DBRM_TESTDATA=...).
if(NOT BRM_TESTDATA)
  get_filename_component(BRM_TESTDATA ${PROJECT_SOURCE_DIR}/../shared/testdata ABSOLUTE)
endif()

# Build speed. The sources of a target are compiled in batches (unity builds), and a faster
# linker is used when one is installed. Neither changes what is built. (Precompiled headers were
# measured too: with batches of eight they saved nothing, so they are not used.)
option(BRM_UNITY_BUILD "Compile the sources of each target in batches" ON)
set(BRM_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a unity build")

# The linker: mold, else lld, else the compiler's default.
if(NOT DEFINED BRM_LINKER)
  include(CheckLinkerFlag)
  set(BRM_LINKER "")
  foreach(candidate mold lld)
    check_linker_flag(CXX -fuse-ld=${candidate} BRM_LINKER_${candidate})
    if(BRM_LINKER_${candidate})
      set(BRM_LINKER ${candidate})
      break()
    endif()
  endforeach()
  set(BRM_LINKER "${BRM_LINKER}" CACHE STRING "Linker passed as -fuse-ld (empty: the compiler's default)")
endif()
if(BRM_LINKER)
  add_link_options(-fuse-ld=${BRM_LINKER})
endif()

# brm_speed_up(<target>)
# Unity batches for a library or a test program. A name defined in two of its files is a clash
# there: rename or share it.
function(brm_speed_up target)
  if(BRM_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${BRM_UNITY_BATCH_SIZE})
  endif()
endfunction()

# brm_add_library(<target> [SUBDIRS a b ...] DEPS <libs...>)
# A static library made of every .cpp (and .h for moc) in the calling folder and the named
# sub-folders, so that files can be added without editing the list.
function(brm_add_library target)
  cmake_parse_arguments(ARG "" "" "SUBDIRS;DEPS" ${ARGN})
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(sub ${ARG_SUBDIRS})
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(sources)
    file(GLOB sources CONFIGURE_DEPENDS ${globs})
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${BRM_SOURCE_ROOT}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    brm_speed_up(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${BRM_SOURCE_ROOT}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# How many processes run each test program's cases (each a share of them); 0 registers every case
# as a test of its own, for `ctest -R <case>`.
set(BRM_TEST_SHARDS 4 CACHE STRING "Processes per test program; 0: one test per case")

# brm_add_test_suite(<target> DEPS <libs...>)
# One GoogleTest executable made of every test_*.cpp in the calling folder, registered with CTest
# in BRM_TEST_SHARDS shares (or case by case). Tests run headless and find the outside test files
# through BRM_TESTDATA.
function(brm_add_test_suite target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT TARGET brm_test_main)
    # The one entry point of every test program, compiled once.
    add_library(brm_test_main OBJECT ${BRM_SOURCE_ROOT}/tests/common/test_main.cpp)
    target_link_libraries(brm_test_main PRIVATE GTest::gtest Qt6::Widgets)
    target_include_directories(brm_test_main PRIVATE ${BRM_SOURCE_ROOT}/src ${BRM_SOURCE_ROOT}/tests)
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE brm_test_main ${ARG_DEPS} GTest::gtest GTest::gmock Qt6::Widgets)
  if(BRM_SANITIZE)
    # The test programs' own code is compiled unoptimised (their large unity batches compile two
    # to three times faster), while the libraries they drive keep the build's optimisation.
    target_compile_options(${target} PRIVATE -O0)
  endif()
  target_include_directories(${target} PRIVATE ${BRM_SOURCE_ROOT}/src ${BRM_SOURCE_ROOT}/tests)
  brm_speed_up(${target})
  target_compile_definitions(${target} PRIVATE
    BRM_TESTDATA="${BRM_TESTDATA}"
    BRM_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    BRM_SOURCE_ROOT="${BRM_SOURCE_ROOT}")
  if(BRM_TEST_SHARDS GREATER 0)
    # A few processes per test program, each running a share of its cases: starting a sanitized
    # Qt program costs more than most of its cases, so a process per case would spend the test
    # run starting programs. A failing shard prints only the cases that failed.
    math(EXPR last "${BRM_TEST_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${target}.${shard} COMMAND ${target} --gtest_brief=1)
      set_tests_properties(${target}.${shard} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0;GTEST_TOTAL_SHARDS=${BRM_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}"
        TIMEOUT 1800)
    endforeach()
  else()
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0"
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# brm_add_benchmark(<target> <source> DEPS <libs...>)
function(brm_add_benchmark target source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${target} ${source})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_include_directories(${target} PRIVATE ${BRM_SOURCE_ROOT}/src)
endfunction()

# brm_add_fuzzer(<name> <source> CORPUS <dir> DEPS <libs...>)
# With clang the target is a libFuzzer program; otherwise it is linked with a small driver that
# feeds it every file of the corpus. Either way a test runs it over its seed corpus.
function(brm_add_fuzzer name source)
  cmake_parse_arguments(ARG "" "" "CORPUS;DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_include_directories(${name} PRIVATE ${BRM_SOURCE_ROOT}/src)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND BRM_LIBFUZZER)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_test(NAME fuzz.${name} COMMAND ${name} -runs=2000 -max_total_time=20 ${ARG_CORPUS})
  else()
    if(NOT TARGET brm_fuzz_corpus_driver)
      # The corpus driver is the same for every target: compiled once.
      add_library(brm_fuzz_corpus_driver OBJECT ${BRM_SOURCE_ROOT}/fuzz/corpus_driver.cpp)
    endif()
    target_link_libraries(${name} PRIVATE brm_fuzz_corpus_driver)
    add_test(NAME fuzz.${name} COMMAND ${name} ${ARG_CORPUS})
  endif()
  set_tests_properties(fuzz.${name} PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0" TIMEOUT 120)
endfunction()
