# Shared compile settings and small helpers for the subsystem targets.

function(norvalis_settings target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 reports string concatenation in optimised builds as overlapping memcpy (a known
    # false positive of its -Wrestrict), which -Werror would turn into a failed Release build.
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(NORVALIS_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(NORVALIS_SANITIZE)
    target_compile_options(${target} PUBLIC -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# norvalis_require_targets(<owner> <targets...>)
# Stops the configure run when a dependency is not a target (yet): a target never goes
# missing silently, nor becomes a bare linker flag.
function(norvalis_require_targets owner)
  foreach(dep ${ARGN})
    if(NOT TARGET ${dep})
      message(FATAL_ERROR "${owner}: dependency ${dep} is not a target (is its folder added before ${owner}?)")
    endif()
  endforeach()
endfunction()

# norvalis_library(<target> [AUTOQT] [SUBDIRS <dirs...>] DEPS <libs...>)
# One static library from the .cpp/.h files of the calling directory (and of SUBDIRS).
function(norvalis_library target)
  cmake_parse_arguments(ARG "AUTOQT" "" "DEPS;SUBDIRS" ${ARGN})
  set(sources)
  foreach(dir . ${ARG_SUBDIRS})
    file(GLOB found CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h
         ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.ui)
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources INCLUDE REGEX "\\.cpp$|\\.h$|\\.ui$")
  set(cpp_sources ${sources})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  if(NOT cpp_sources)
    message(FATAL_ERROR "${target}: no .cpp sources in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  norvalis_require_targets(${target} ${ARG_DEPS})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${NORVALIS_ROOT})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  if(ARG_AUTOQT)
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  endif()
  norvalis_settings(${target})
endfunction()

# norvalis_gtest(<target> SOURCES <files...> DEPS <libs...>)
# A GoogleTest executable registered with CTest; Qt runs off-screen in tests.
function(norvalis_gtest target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  norvalis_require_targets(${target} ${ARG_DEPS})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${target} PRIVATE ${NORVALIS_ROOT})
  target_compile_definitions(${target} PRIVATE
    NORVALIS_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    NORVALIS_SOURCE_DIR="${NORVALIS_ROOT}"
    NORVALIS_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  norvalis_settings(${target})
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8" TIMEOUT 300)
endfunction()

# norvalis_test_support(<target> SOURCES <files...> DEPS <libs...>)
# Helpers that the tests of several folders share, compiled once. An OBJECT library, so a test
# that links it gets every object (a test main included) as if it listed the sources itself;
# objects do not pass on through another library, so a test links each one it uses.
function(norvalis_test_support target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(GTest REQUIRED)
  norvalis_require_targets(${target} ${ARG_DEPS})
  add_library(${target} OBJECT ${ARG_SOURCES})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} GTest::gtest GTest::gmock)
  target_include_directories(${target} PUBLIC ${NORVALIS_ROOT})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  norvalis_settings(${target})
endfunction()

# norvalis_bench(<target> SOURCES <files...> DEPS <libs...>)
function(norvalis_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  norvalis_require_targets(${target} ${ARG_DEPS})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_include_directories(${target} PRIVATE ${NORVALIS_ROOT})
  norvalis_settings(${target})
endfunction()

# Adds every direct subfolder of the calling directory that has a CMakeLists.txt.
function(norvalis_add_subfolders)
  file(GLOB entries LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(entry ${entries})
    if(IS_DIRECTORY ${entry} AND EXISTS ${entry}/CMakeLists.txt)
      add_subdirectory(${entry})
    endif()
  endforeach()
endfunction()
