#pragma once

#include <string>

#include "common/result.hpp"
#include "shell/window_module.hpp"

namespace quorel::shell {

// The window module's file name; it is installed beside the executable.
inline constexpr const char* kWindowModuleFile = "libquorel_window.so";

// The window module's path: beside the running executable (read from /proc/self/exe, so that a
// start through a symbolic link or from another folder finds it too).
Result<std::string> window_module_path();

// Loads the module at `path` and returns its window entry; the module stays loaded for the
// rest of the process. The error names the file and what the loader said.
Result<WindowEntry*> load_window_module(const std::string& path);

}  // namespace quorel::shell
