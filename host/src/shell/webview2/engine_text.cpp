#include "shell/webview2/engine_text.hpp"

#include <objbase.h>

#include "text/windows/wide_text.hpp"

namespace quorel::shell::webview2 {

std::string take(LPWSTR text) {
    std::string out = text != nullptr ? text::narrow(text) : std::string();
    CoTaskMemFree(text);
    return out;
}

std::wstring take_wide(LPWSTR text) {
    std::wstring out = text != nullptr ? text : L"";
    CoTaskMemFree(text);
    return out;
}

}  // namespace quorel::shell::webview2
