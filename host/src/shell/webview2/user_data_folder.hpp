#pragma once

#include <optional>
#include <string>

#include "common/result.hpp"

namespace quorel::shell::webview2 {

// The web view's user-data folder (cookies and page storage: the page's sign-in lives there):
// `profile` made absolute when --profile names one, else %LOCALAPPDATA%\Quorel\WebView2, which
// persists per user. The folder is created if missing.
Result<std::wstring> user_data_folder(const std::optional<std::string>& profile);

}  // namespace quorel::shell::webview2
