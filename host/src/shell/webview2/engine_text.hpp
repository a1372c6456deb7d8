#pragma once

#include <windows.h>

#include <string>

namespace quorel::shell::webview2 {

// Text the engine hands out (allocated with CoTaskMemAlloc): taken over and freed, so a caller
// never frees it itself. Null is the empty text.
std::string take(LPWSTR text);        // as UTF-8
std::wstring take_wide(LPWSTR text);  // as it is, for file paths

}  // namespace quorel::shell::webview2
