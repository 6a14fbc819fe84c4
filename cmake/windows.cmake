# The Windows build: the same form models over the Win32 platform and
# renderer, cross-built with mingw-w64; its tests run under Wine through
# the build tree's wine-run (the crosscompiling emulator), which uses the
# Wine prefix that scripts/build-windows prepares in the build tree.
enable_language(RC)
set(SE_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
set(SE_WINE_LOCALE ${CMAKE_BINARY_DIR}/locale)
configure_file(${CMAKE_SOURCE_DIR}/cmake/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

# Static: the program ships as one file, and Wine needs no DLL path.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
add_link_options(-static -static-libgcc -static-libstdc++)

add_library(se_core STATIC ${SE_CORE_SOURCES})
target_include_directories(se_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(se_core PUBLIC shlwapi shell32)

file(GLOB_RECURSE SE_WIN32_UI_SOURCES CONFIGURE_DEPENDS ui/win32/*.cpp)
if(SE_WIN32_UI_SOURCES)
  add_library(se_win32 STATIC ${SE_WIN32_UI_SOURCES})
  target_link_libraries(se_win32 PUBLIC se_core comctl32 gdi32 user32 uxtheme)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/app/main_win32.cpp)
  add_executable(schedule-editor WIN32 app/main_win32.cpp ui/win32/resources.rc)
  target_link_libraries(schedule-editor PRIVATE se_win32)
  target_link_options(schedule-editor PRIVATE -municode)
endif()
configure_file(docs/Quillmar.hlp ${CMAKE_BINARY_DIR}/Quillmar.hlp COPYONLY)

if(SE_TESTS)
  enable_testing()
  # GoogleTest from Debian's source package, built with this toolchain.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

  file(GLOB SE_HARNESS_SOURCES CONFIGURE_DEPENDS tests/harness/*.cpp)
  add_library(se_harness STATIC ${SE_HARNESS_SOURCES})
  target_link_libraries(se_harness PUBLIC se_core gtest)

  # Each test program runs whole under Wine: one Wine process per program
  # keeps the run short. Tests that only make sense on Linux skip themselves
  # with the reason.
  file(GLOB SE_MODEL_TESTS CONFIGURE_DEPENDS tests/test_*.cpp tests/win32/test_*.cpp)
  # Test programs that only make sense on Linux: each is replaced by one
  # test that is skipped here with the reason.
  set(SE_LINUX_ONLY_TESTS
    "test_atomic_save|the POSIX save's own system calls, modes, links and signals (the Windows save has its own tests in tests/win32)"
    "test_program_paths|its paths are of the Linux shapes (from /, with colons and backslashes in names), the Windows shapes of program paths are tested in runner/tests/test_runner_command.cpp"
    "test_help|it starts stand-ins of the Linux desktop's opener (on Windows the browser for .html or the system's HTML help viewer shows the page)")
  foreach(entry ${SE_LINUX_ONLY_TESTS})
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 reason)
    list(FILTER SE_MODEL_TESTS EXCLUDE REGEX "/${name}\\.cpp$")
    file(WRITE ${CMAKE_BINARY_DIR}/linux_only/${name}.cpp
      "#include <gtest/gtest.h>\nTEST(${name}, OnlyOnLinux) { GTEST_SKIP() << \"${reason}\"; }\n")
    list(APPEND SE_MODEL_TESTS ${CMAKE_BINARY_DIR}/linux_only/${name}.cpp)
  endforeach()
  foreach(src ${SE_MODEL_TESTS})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE se_harness gtest_main)
    add_test(NAME win_${name} COMMAND ${name} --gtest_brief=0)
    set_tests_properties(win_${name} PROPERTIES ENVIRONMENT "SE_SOURCE_DIR=Z:${CMAKE_SOURCE_DIR}")
  endforeach()
  file(GLOB SE_WIN32_UI_TESTS CONFIGURE_DEPENDS tests/win32/ui_test_*.cpp)
  foreach(src ${SE_WIN32_UI_TESTS})
    get_filename_component(name ${src} NAME_WE)
    # With the program's manifest: the same common controls and DPI awareness.
    add_executable(${name} ${src} ui/win32/resources.rc)
    target_link_libraries(${name} PRIVATE se_harness se_win32 gtest_main)
    add_test(NAME win_${name} COMMAND ${name})
  endforeach()
endif()

# The runner vornakx.exe, beside the editor, with its tests.
add_subdirectory(runner)

# The installer (scripts/package-windows) and its test under Wine.
add_subdirectory(packaging/windows)

# The runner's start benchmark, built on demand by scripts/bench-windows: it
# prints figures and is no test.
if(TARGET vornakx AND TARGET runner_probe)
  add_executable(bench_runner_start_win32 EXCLUDE_FROM_ALL bench/win32/bench_runner_start_win32.cpp)
  target_link_options(bench_runner_start_win32 PRIVATE -municode)
  target_compile_definitions(bench_runner_start_win32 PRIVATE VORNAKX_EXE="Z:$<TARGET_FILE:vornakx>"
                                                              RUNNER_PROBE="Z:$<TARGET_FILE:runner_probe>")
  add_dependencies(bench_runner_start_win32 vornakx runner_probe)
endif()

include(tools/windows.cmake)
if(SE_TESTS)
  # The renderer at 150 % scaling, in the build's prefix at 144 DPI.
  foreach(name ui_test_fit ui_test_renderer)
    add_test(NAME win_${name}_144dpi COMMAND ${name})
    set_tests_properties(win_${name}_144dpi PROPERTIES
      ENVIRONMENT "SE_WINE_PREFIX=${CMAKE_BINARY_DIR}/wine-144dpi;SE_EXPECT_DPI=144")
  endforeach()
endif()
include(bench/windows.cmake)
