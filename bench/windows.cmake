# The start-up benchmark of the Windows program under Wine (scripts/bench-windows-editor):
# the program's start with a report of its first paint, and the yardstick, a
# minimal Win32 program with one Japanese label. Both carry the program's
# resources (icon, version, manifest).
add_executable(se_startup_probe WIN32 EXCLUDE_FROM_ALL bench/win32/startup_probe.cpp ui/win32/resources.rc)
target_link_libraries(se_startup_probe PRIVATE se_win32 psapi)
target_link_options(se_startup_probe PRIVATE -municode)
add_executable(se_minimal_window WIN32 EXCLUDE_FROM_ALL bench/win32/minimal_window.cpp ui/win32/resources.rc)
target_link_libraries(se_minimal_window PRIVATE comctl32 gdi32 user32 psapi)
target_link_options(se_minimal_window PRIVATE -municode)
target_include_directories(se_minimal_window PRIVATE ${CMAKE_SOURCE_DIR})
