#include "shell/webview2/start_failure.hpp"

#include <windows.h>

#include <cstdio>
#include <string>

#include "text/windows/wide_text.hpp"

namespace quorel::shell::webview2 {

int report_start_failure(std::string_view text) {
    std::fprintf(stderr, "Quorel: %.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
    // Without a desktop (a service, a headless test) the box cannot appear and returns at once.
    MessageBoxW(nullptr, text::widen(text).c_str(), L"Quorel", MB_OK | MB_ICONERROR);
    return 1;
}

}  // namespace quorel::shell::webview2
