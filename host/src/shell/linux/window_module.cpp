#include "shell/linux/window_module.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace quorel::shell {

Result<std::string> window_module_path() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return Error{"cannot find the running executable: " + error.message()};
    return (executable.parent_path() / kWindowModuleFile).string();
}

Result<WindowEntry*> load_window_module(const std::string& path) {
    // Bound now: a module that does not fit this executable fails here, not halfway through.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* reason = dlerror();
        return Error{"cannot load the window module " + path + ": " +
                     (reason != nullptr ? reason : "unknown reason")};
    }
    void* entry = dlsym(module, kWindowEntryName);
    if (entry == nullptr) {
        dlclose(module);
        return Error{"the window module " + path + " has no " + kWindowEntryName};
    }
    // POSIX guarantees that a function's address survives the round trip through void*.
    return reinterpret_cast<WindowEntry*>(entry);
}

}  // namespace quorel::shell
