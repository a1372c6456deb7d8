#pragma once

#include <string_view>

namespace quorel::shell::webview2 {

// The one place a window that cannot start is reported: the text on stderr (so it can be read
// without a desktop) and in a message box. Returns the process's exit code (1).
int report_start_failure(std::string_view text);

}  // namespace quorel::shell::webview2
