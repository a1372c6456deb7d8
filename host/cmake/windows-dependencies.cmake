# Dependencies of the Windows cross build. Debian ships no mingw builds of them, so:
# - header-only libraries come from the build machine's headers, through folders of links, so that
#   /usr/include itself (glibc headers) never reaches the mingw include path;
# - GoogleTest is built from Debian's sources.
# (Debian's cpp-httplib is a compiled library, so the in-process fake servers of the Linux tests
# do not come along; the Windows HTTP tests talk to a server on the Linux side instead.)

# A native build on Windows (MSYS2's mingw-w64) takes both from its own packages instead.
if(NOT CMAKE_CROSSCOMPILING)
    find_package(nlohmann_json 3.10 REQUIRED)
    if(QUOREL_BUILD_TESTS)
        find_package(GTest REQUIRED)
    endif()
    return()
endif()

function(quorel_link_headers folder)
    set(dir "${CMAKE_BINARY_DIR}/windows-include/${folder}")
    file(MAKE_DIRECTORY "${dir}")
    foreach(entry IN LISTS ARGN)
        if(NOT EXISTS "/usr/include/${entry}")
            message(FATAL_ERROR "/usr/include/${entry} is missing (see scripts/deps/apt-windows.txt)")
        endif()
        file(CREATE_LINK "/usr/include/${entry}" "${dir}/${entry}" SYMBOLIC)
    endforeach()
endfunction()

quorel_link_headers(nlohmann nlohmann)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_BINARY_DIR}/windows-include/nlohmann")

if(QUOREL_BUILD_TESTS)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    # Defines GTest::gtest, GTest::gtest_main and GTest::gmock, as find_package(GTest) does.
    add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
endif()
