# vornakx.exe: the same core over the Win32 parts in this folder, linked
# statically like the editor (the toolchain's settings come from
# cmake/windows.cmake).
file(GLOB VORNAKX_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/win32/*.cpp)
list(FILTER VORNAKX_SOURCES EXCLUDE REGEX "/(main|main_win32|qt_[^/]*)\\.cpp$")
add_library(vornakx_core STATIC ${VORNAKX_SOURCES})
# se_win32: the editor's font and DPI helpers for the countdown and waiting windows.
target_link_libraries(vornakx_core PUBLIC se_core se_win32 user32 advapi32)
target_compile_definitions(vornakx_core PRIVATE SE_VERSION="${PROJECT_VERSION}")

# The GUI subsystem, so that no console window flashes at login; the text
# options still print (win32/entry_win32.cpp). Beside schedule-editor.exe,
# which starts it from its own folder for a test run.
add_executable(vornakx WIN32 main_win32.cpp)
target_link_libraries(vornakx PRIVATE vornakx_core)
target_link_options(vornakx PRIVATE -municode -Wl,--gc-sections)
set_target_properties(vornakx PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
if(TARGET schedule-editor)
  add_dependencies(schedule-editor vornakx)
endif()

if(SE_TESTS)
  # A tiny program that records how it was started (tests/win32/probe_win32.cpp).
  add_executable(runner_probe tests/win32/probe_win32.cpp)
  target_link_options(runner_probe PRIVATE -municode)

  # The runner with a recording power seam: no test reaches the real power-off.
  add_executable(vornakx_fake_power WIN32 tests/fake_power_main.cpp)
  target_link_libraries(vornakx_fake_power PRIVATE vornakx_core)
  target_link_options(vornakx_fake_power PRIVATE -municode)
  set_target_properties(vornakx_fake_power PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

  # Test programs of the runner that only make sense on Linux: each is
  # replaced by one test that is skipped here with the reason.
  file(GLOB VORNAKX_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_runner_*.cpp
                                            ${CMAKE_CURRENT_SOURCE_DIR}/tests/win32/test_*.cpp)
  set(VORNAKX_LINUX_ONLY_TESTS
    "test_runner_session|it starts its POSIX probe and sends signals (tests/win32/test_win32_session.cpp runs the session on Windows)"
    "test_runner_binary|it forks and signals the Linux runner and reads its XDG autostart (tests/win32/test_win32_runner.cpp runs vornakx.exe)"
    "test_runner_editor|it runs the editor with the Linux runner (tests/win32/test_win32_editor_run.cpp runs it with vornakx.exe)")
  foreach(entry ${VORNAKX_LINUX_ONLY_TESTS})
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 reason)
    list(FILTER VORNAKX_TESTS EXCLUDE REGEX "/${name}\\.cpp$")
    file(WRITE ${CMAKE_BINARY_DIR}/linux_only/${name}.cpp
      "#include <gtest/gtest.h>\nTEST(${name}, OnlyOnLinux) { GTEST_SKIP() << \"${reason}\"; }\n")
    list(APPEND VORNAKX_TESTS ${CMAKE_BINARY_DIR}/linux_only/${name}.cpp)
  endforeach()
  # The countdown and waiting windows, driven by real messages.
  list(APPEND VORNAKX_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/win32/ui_test_runner_windows.cpp)
  foreach(src ${VORNAKX_TESTS})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE vornakx_core se_harness gtest_main)
    # Paths as the Windows side sees them: the build tree is on drive Z:.
    target_compile_definitions(${name} PRIVATE RUNNER_PROBE="Z:$<TARGET_FILE:runner_probe>"
                                               VORNAKX_EXE="Z:$<TARGET_FILE:vornakx>"
                                               VORNAKX_FAKE_POWER_EXE="Z:$<TARGET_FILE:vornakx_fake_power>")
    add_dependencies(${name} runner_probe vornakx vornakx_fake_power)
    add_test(NAME win_${name} COMMAND ${name} --gtest_brief=0)
  endforeach()
endif()

# Pictures of the countdown and the waiting window under Wine (scripts/screenshots).
add_executable(se_runner_screenshots ${CMAKE_SOURCE_DIR}/tools/runner_screenshots_win32.cpp)
target_link_libraries(se_runner_screenshots PRIVATE vornakx_core windowscodecs ole32)
target_link_options(se_runner_screenshots PRIVATE -municode)
set_target_properties(se_runner_screenshots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
