#pragma once

#include "common/command_line.hpp"

namespace quorel::shell {

// Opens the application's one window on the embedded page, answers the page's commands until the
// window closes, and returns the process's exit code. On Windows the WebView2 shell
// (shell/webview2) defines it in the executable; on Linux shell/linux loads the Qt window
// (shell/qt), a module of its own, only now. A shell that cannot start reports why and returns
// non-zero. `argc`/`argv` are the process's own, for shells that read their options there.
int run_window(const CommandLine& options, int argc, char** argv);

}  // namespace quorel::shell
