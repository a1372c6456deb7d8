# Builds natively on Windows with MSYS2's mingw-w64 (the MINGW64 environment: its gcc, g++ and
# windres on PATH, and its nlohmann-json, gtest, zlib and brotli packages). The Windows workflow
# uses it through the `windows-native` preset; the build machine here cross-builds instead.
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_RC_COMPILER windres)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-target.cmake")
