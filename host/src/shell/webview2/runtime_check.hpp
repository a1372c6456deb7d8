#pragma once

#include <string>

#include "common/result.hpp"
#include "shell/webview2/webview2_loader.hpp"

namespace quorel::shell::webview2 {

// The oldest runtime that keeps the page on its own app:// origin (custom scheme registration).
inline constexpr wchar_t kMinimumRuntimeVersion[] = L"110.0.1587.40";

// Where a user gets the runtime (the Evergreen installer is on this page).
inline constexpr char kRuntimeDownloadPage[] =
    "https://developer.microsoft.com/microsoft-edge/webview2/";

// The installed WebView2 Runtime's version, or the text to show the user: the runtime is
// missing, or older than kMinimumRuntimeVersion.
Result<std::wstring> check_runtime(const LoaderApi& loader);

}  // namespace quorel::shell::webview2
