#pragma once

#include "common/command_line.hpp"

namespace quorel::shell {

// The Qt window: opens it on the embedded page, answers the page's commands until it closes and
// returns the exit code. The window module's entry calls it.
int run_qt_window(const CommandLine& options, int argc, char** argv);

}  // namespace quorel::shell
