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
# Real files written by other programs, kept beside the project.
get_filename_component(BRM_TESTDATA ${PROJECT_SOURCE_DIR}/../shared/testdata ABSOLUTE)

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
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${BRM_SOURCE_ROOT}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# brm_add_test_suite(<target> DEPS <libs...>)
# One GoogleTest executable made of every test_*.cpp in the calling folder; each test case is
# registered with CTest. Tests run headless and find the outside test files through BRM_TESTDATA.
function(brm_add_test_suite target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${target} ${sources} ${BRM_SOURCE_ROOT}/tests/common/test_main.cpp)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock Qt6::Widgets)
  target_include_directories(${target} PRIVATE ${BRM_SOURCE_ROOT}/src ${BRM_SOURCE_ROOT}/tests)
  target_compile_definitions(${target} PRIVATE
    BRM_TESTDATA="${BRM_TESTDATA}"
    BRM_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    BRM_SOURCE_ROOT="${BRM_SOURCE_ROOT}")
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0"
    DISCOVERY_TIMEOUT 60)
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
    target_sources(${name} PRIVATE ${BRM_SOURCE_ROOT}/fuzz/corpus_driver.cpp)
    add_test(NAME fuzz.${name} COMMAND ${name} ${ARG_CORPUS})
  endif()
  set_tests_properties(fuzz.${name} PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0" TIMEOUT 120)
endfunction()
