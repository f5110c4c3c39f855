# Shared build rules: warnings, sanitizers, and the helpers every folder uses.

set(QUARN_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)

if(TUMBLEWRECK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # A process that loads the system GL driver loads its LLVM too, whose thread-local block is an
  # ordinary heap block. When that block starts 16 bytes into a page, GCC 12's runtime takes the
  # heap header in front of it for the size-and-start header older glibc versions put there;
  # its leak checker then scans a bogus range at exit and dies ("Tracer caught signal 11").
  # Its own record of thread-local blocks is therefore turned off: the blocks are still
  # scanned, as allocations of the dynamic linker.
  set(QUARN_GL_ASAN_OPTIONS intercept_tls_get_addr=0)
endif()
if(TUMBLEWRECK_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Environment of every test: no dialog waits for a click (one would block a virtual display
# for ever), no sound card is needed, and the game's settings and the player's own levels come
# from folders of the build, never the developer's (the scripts that start the game give each
# run folders of their own); in the
# sanitizer build the leak check skips the blocks listed in tests/lsan.supp.
# quarn_test_environment() hands it to ctest.
set(QUARN_TEST_ENVIRONMENT TUMBLEWRECK_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy
                           XDG_CONFIG_HOME=${PROJECT_BINARY_DIR}/test-config
                           XDG_DATA_HOME=${PROJECT_BINARY_DIR}/test-data)
if(TUMBLEWRECK_SANITIZE)
  list(APPEND QUARN_TEST_ENVIRONMENT LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0)
endif()
# What the tests that run a real window on a virtual display add, in the sanitizer build only:
# the GL driver stays loaded (see tests/support/KeepGLDriver.c, preloaded ahead of the
# sanitizer runtime, which is told to accept that).
set(QUARN_WINDOW_TEST_ENVIRONMENT)
if(TUMBLEWRECK_SANITIZE)
  list(APPEND QUARN_WINDOW_TEST_ENVIRONMENT
       ASAN_OPTIONS=${QUARN_GL_ASAN_OPTIONS}:verify_asan_link_order=0
       LD_PRELOAD=$<TARGET_FILE:keep_gl_driver>)
endif()

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

# System libraries, each behind one imported target.
pkg_check_modules(ODE REQUIRED IMPORTED_TARGET ode)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
find_library(LIB3DS_LIBRARY NAMES 3ds REQUIRED)
find_path(LIB3DS_INCLUDE_DIR NAMES lib3ds/file.h lib3ds.h REQUIRED)
add_library(lib3ds::lib3ds UNKNOWN IMPORTED)
set_target_properties(lib3ds::lib3ds PROPERTIES IMPORTED_LOCATION ${LIB3DS_LIBRARY}
                      INTERFACE_INCLUDE_DIRECTORIES ${LIB3DS_INCLUDE_DIR})

# quarn_library(<name> [WHOLE_ARCHIVE] [DEPS <targets...>])
# One static library of every .cpp in the calling folder (header-only folders become
# INTERFACE libraries). The repository root is the include root: #include "Math/Vector.h".
# WHOLE_ARCHIVE links every object into each executable: plug-ins that register themselves
# from static objects would otherwise be dropped by the linker.
function(quarn_library name)
  cmake_parse_arguments(ARG "WHOLE_ARCHIVE" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources AND ARG_WHOLE_ARCHIVE)
    add_library(${name}_objects STATIC ${sources})
    target_include_directories(${name}_objects PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_objects PUBLIC ${ARG_DEPS})
    target_compile_options(${name}_objects PRIVATE ${QUARN_WARNINGS})
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_objects>")
  elseif(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_compile_options(${name} PRIVATE ${QUARN_WARNINGS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# quarn_test(<name> [GL] [DEPS <targets...>] [SOURCES <files...>])
# One GoogleTest executable (all .cpp of the calling folder unless SOURCES is given),
# registered with CTest test by test. Tests run from the build's data folder. GL: its tests
# make GL contexts, so the system GL driver is loaded.
function(quarn_test name)
  cmake_parse_arguments(ARG "GL" "" "DEPS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} quarn_test_support GTest::gtest GTest::gtest_main)
  target_compile_options(${name} PRIVATE ${QUARN_WARNINGS})
  set(properties)
  if(ARG_GL AND QUARN_GL_ASAN_OPTIONS)
    set(properties PROPERTIES ENVIRONMENT ASAN_OPTIONS=${QUARN_GL_ASAN_OPTIONS})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 WORKING_DIRECTORY ${PROJECT_BINARY_DIR} ${properties})
endfunction()

include(GoogleTest)

# quarn_test_environment()
# Called once, after every folder is added: every test gets QUARN_TEST_ENVIRONMENT, however
# ctest is started (the README's test command, ctest in the build folder or in any folder below
# it). ctest sets it for itself as it reads each folder's test list, so the tests it starts
# inherit it; a test that needs another value (the recorded sound of the end-to-end test) sets
# its own. Test properties cannot carry it: those of the discovered GoogleTest cases lose every
# entry of a list but the first.
function(quarn_test_environment)
  set(lines "# Written by quarn_test_environment() (cmake/Quarn.cmake).\n")
  foreach(entry IN LISTS QUARN_TEST_ENVIRONMENT)
    string(REGEX MATCH "^([^=]+)=(.*)$" _ "${entry}")
    string(APPEND lines "set(ENV{${CMAKE_MATCH_1}} [==[${CMAKE_MATCH_2}]==])\n")
  endforeach()
  set(file ${PROJECT_BINARY_DIR}/TestEnvironment.cmake)
  file(CONFIGURE OUTPUT ${file} CONTENT "${lines}")
  quarn_collect_directories(${PROJECT_SOURCE_DIR} directories)
  foreach(dir IN LISTS directories)
    set_property(DIRECTORY ${dir} APPEND PROPERTY TEST_INCLUDE_FILES ${file})
  endforeach()
endfunction()

# quarn_collect_directories(<dir> <out>) : the folder and every folder added below it.
function(quarn_collect_directories dir out)
  set(result ${dir})
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    quarn_collect_directories(${sub} more)
    list(APPEND result ${more})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
