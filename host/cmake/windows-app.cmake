# The Windows application: the WebView2 window (src/shell/webview2) and quorel.exe, left with the
# files it needs beside it in QUOREL_WINDOWS_OUTPUT_DIR (build/windows).
enable_language(RC)

set(QUOREL_WINDOWS_OUTPUT_DIR "${CMAKE_CURRENT_SOURCE_DIR}/../build/windows" CACHE PATH
    "Where quorel.exe and the files beside it are placed")

# The WebView2 SDK, restored from NuGet by scripts/bootstrap at the version the project file pins.
file(READ "${CMAKE_CURRENT_SOURCE_DIR}/webview2-sdk/WebView2Sdk.csproj" quorel_sdk_project)
string(REGEX MATCH "\"Microsoft.Web.WebView2\" Version=\"([^\"]+)\"" _ "${quorel_sdk_project}")
set(QUOREL_WEBVIEW2_SDK "${CMAKE_CURRENT_SOURCE_DIR}/../build/nuget/microsoft.web.webview2/${CMAKE_MATCH_1}/build/native"
    CACHE PATH "The WebView2 SDK's native folder (include/, x64/)")
if(NOT EXISTS "${QUOREL_WEBVIEW2_SDK}/include/WebView2.h")
    message(FATAL_ERROR "No WebView2 SDK at ${QUOREL_WEBVIEW2_SDK}: run scripts/bootstrap (dotnet restore)")
endif()
# The SDK header includes "EventToken.h"; mingw-w64 spells it eventtoken.h.
set(quorel_sdk_alias "${CMAKE_BINARY_DIR}/windows-include/webview2-alias")
# Written only when it changes, so a new configure does not rebuild what includes it.
file(CONFIGURE OUTPUT "${quorel_sdk_alias}/EventToken.h" CONTENT "#include <eventtoken.h>\n")

file(GLOB QUOREL_WEBVIEW2_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/src/shell/webview2/*.cpp")
add_library(quorel_shell STATIC ${QUOREL_WEBVIEW2_SOURCES})
# The SDK's header is not held to our warning options.
target_include_directories(quorel_shell SYSTEM PUBLIC "${QUOREL_WEBVIEW2_SDK}/include" "${quorel_sdk_alias}")
target_link_libraries(quorel_shell PUBLIC quorel_core ole32 oleaut32 user32 shell32 shlwapi uuid)

# Icon from the logo, manifest (per-monitor DPI awareness) and version information.
set(QUOREL_ICON_FILE "${QUOREL_GENERATED_DIR}/quorel.ico")
set(QUOREL_LOGO "${CMAKE_CURRENT_SOURCE_DIR}/../ui/public/logo.png")
find_program(QUOREL_PYTHON python3 REQUIRED)
add_custom_command(
    OUTPUT "${QUOREL_ICON_FILE}"
    COMMAND "${QUOREL_PYTHON}" "${CMAKE_CURRENT_SOURCE_DIR}/tools/png_to_ico.py" "${QUOREL_LOGO}"
            "${QUOREL_ICON_FILE}"
    DEPENDS "${QUOREL_LOGO}" "${CMAKE_CURRENT_SOURCE_DIR}/tools/png_to_ico.py"
    COMMENT "Application icon from the logo"
    VERBATIM)
set(QUOREL_MANIFEST_FILE "${CMAKE_CURRENT_SOURCE_DIR}/src/shell/webview2/quorel.exe.manifest")
configure_file(src/shell/webview2/quorel.rc.in "${QUOREL_GENERATED_DIR}/quorel.rc" @ONLY)
set_source_files_properties("${QUOREL_GENERATED_DIR}/quorel.rc" PROPERTIES
    OBJECT_DEPENDS "${QUOREL_ICON_FILE};${QUOREL_MANIFEST_FILE}")

add_executable(quorel WIN32 src/main.cpp "${QUOREL_GENERATED_DIR}/quorel.rc")
target_link_libraries(quorel PRIVATE quorel_shell quorel_embedded_assets)
set_target_properties(quorel PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${QUOREL_WINDOWS_OUTPUT_DIR}")
# The loader is opened at run time from the executable's folder (its static library is built for
# MSVC's runtime and does not link with mingw).
add_custom_command(TARGET quorel POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${QUOREL_WEBVIEW2_SDK}/x64/WebView2Loader.dll"
            "${QUOREL_WINDOWS_OUTPUT_DIR}/WebView2Loader.dll"
    VERBATIM)
