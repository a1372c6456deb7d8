#pragma once

#include <windows.h>
// after windows.h
#include <WebView2.h>

#include "common/result.hpp"

namespace quorel::shell::webview2 {

// The three entry points of the WebView2 loader the window uses. Held as pointers so the checks
// built on them can be fed stand-ins in tests.
struct LoaderApi {
    using GetAvailableVersion = HRESULT(STDAPICALLTYPE*)(PCWSTR browser_folder, LPWSTR* version);
    using CompareVersions = HRESULT(STDAPICALLTYPE*)(PCWSTR a, PCWSTR b, int* result);
    using CreateEnvironment = HRESULT(STDAPICALLTYPE*)(
        PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
        ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

    GetAvailableVersion get_available_version = nullptr;
    CompareVersions compare_versions = nullptr;
    CreateEnvironment create_environment = nullptr;
};

inline constexpr wchar_t kLoaderDll[] = L"WebView2Loader.dll";

// Loads WebView2Loader.dll from the executable's own folder (never from the search path) when the
// window is about to open, so the command-line paths run without it. An error names the file.
Result<LoaderApi> load_loader();

}  // namespace quorel::shell::webview2
