// The Linux executable's window: the Qt window module, loaded only now.

#include "shell/run_window.hpp"

#include <cstdio>

#include "shell/linux/window_module.hpp"

namespace quorel::shell {

int run_window(const CommandLine& options, int argc, char** argv) {
    const Result<std::string> path = window_module_path();
    if (!path) {
        std::fprintf(stderr, "quorel: %s\n", path.error().message.c_str());
        return 1;
    }
    const Result<WindowEntry*> entry = load_window_module(path.value());
    if (!entry) {
        std::fprintf(stderr, "quorel: %s\n", entry.error().message.c_str());
        return 1;
    }
    return entry.value()(options, argc, argv);
}

}  // namespace quorel::shell
