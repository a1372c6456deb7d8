#pragma once

#include "common/command_line.hpp"

namespace quorel::shell {

// Where the window lives in its own loadable module (Linux: the Qt window in
// libquorel_window.so), the module exports one C function of this type under kWindowEntryName.
// The executable loads the module only when it opens a window, so its command-line paths never
// load the web engine. The module is built from the same sources as the executable, which is
// why C++ types may cross this boundary.
using WindowEntry = int(const CommandLine& options, int argc, char** argv);

inline constexpr const char* kWindowEntryName = "quorel_window_entry";

}  // namespace quorel::shell
