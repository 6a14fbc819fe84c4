# Pictures of every window and dialog of the Windows program under Wine:
# scripts/screenshots builds and runs it (with the program's manifest, so
# that it looks and scales as the program does).
add_executable(se_screenshots tools/screenshots_win32.cpp ui/win32/resources.rc)
target_link_libraries(se_screenshots PRIVATE se_win32 windowscodecs ole32)
target_link_options(se_screenshots PRIVATE -municode)
