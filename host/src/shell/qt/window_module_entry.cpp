// The Qt window module's one exported function (every other symbol of the module is hidden).

#include <type_traits>

#include "shell/qt/run_qt_window.hpp"
#include "shell/window_module.hpp"

extern "C" __attribute__((visibility("default"))) int quorel_window_entry(
    const quorel::CommandLine& options, int argc, char** argv) {
    return quorel::shell::run_qt_window(options, argc, argv);
}

// The exported name must be the one the executable looks up, with the type it expects.
static_assert(std::is_same_v<decltype(quorel_window_entry), quorel::shell::WindowEntry>);
