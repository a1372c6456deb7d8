# What every mingw-w64 build of the host targets, cross-built here or built natively on Windows:
# Windows 10 API level, wide-character Win32 names, and a static runtime, so the executables import
# only system DLLs (Wine, or a fresh Windows, needs nothing copied in).
add_compile_definitions(_WIN32_WINNT=0x0A00 UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
