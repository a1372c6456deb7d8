# Cross-builds for Windows x86-64 with Debian's mingw-w64 (posix threads). Pass this file as an
# absolute path (the `windows` preset does). Executables run through Wine when tests run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUOREL_MINGW_TRIPLE x86_64-w64-mingw32)
# Named explicitly so the choice does not depend on update-alternatives.
set(CMAKE_C_COMPILER ${QUOREL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUOREL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUOREL_MINGW_TRIPLE}-windres)
find_program(CMAKE_AR ${QUOREL_MINGW_TRIPLE}-gcc-ar-posix REQUIRED)
find_program(CMAKE_RANLIB ${QUOREL_MINGW_TRIPLE}-gcc-ranlib-posix REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${QUOREL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-target.cmake")

find_program(WINE_EXECUTABLE wine NO_CMAKE_FIND_ROOT_PATH)
if(WINE_EXECUTABLE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_EXECUTABLE})
endif()
