// Loading the window module: a missing or foreign file is an error that names it, and the module
// the build produces exports the entry the executable looks up.

#include "shell/linux/window_module.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace quorel::shell {
namespace {

namespace fs = std::filesystem;

// The module built beside the tests (empty when the build has no window).
constexpr const char* kBuiltModule = QUOREL_WINDOW_MODULE_FILE;

TEST(WindowModule, ReportsFilesThatAreNotTheWindow) {
    const fs::path not_a_library =
        fs::temp_directory_path() / ("quorel-window-module-" + std::to_string(::getpid()) + ".so");
    std::ofstream(not_a_library) << "not a shared object\n";

    struct Case {
        const char* what;
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {"missing", "/nonexistent/libquorel_window.so", "cannot load the window module"},
        {"not a library", not_a_library.string(), "cannot load the window module"},
        // A real shared library, but not ours: it lacks the entry.
        {"foreign library", "libm.so.6", "has no quorel_window_entry"},
    };
    for (const Case& c : cases) {
        const Result<WindowEntry*> entry = load_window_module(c.path);
        ASSERT_FALSE(entry.ok()) << c.what;
        EXPECT_NE(entry.error().message.find(c.expected), std::string::npos)
            << c.what << ": " << entry.error().message;
        EXPECT_NE(entry.error().message.find(c.path), std::string::npos)
            << c.what << ": " << entry.error().message;
    }
    fs::remove(not_a_library);
}

TEST(WindowModule, IsLookedForBesideTheRunningExecutable) {
    const Result<std::string> path = window_module_path();
    ASSERT_TRUE(path.ok()) << path.error().message;
    EXPECT_EQ(fs::path(path.value()).parent_path(),
              fs::read_symlink("/proc/self/exe").parent_path());
    EXPECT_EQ(fs::path(path.value()).filename(), kWindowModuleFile);
}

TEST(WindowModule, TheBuiltModuleExportsItsEntry) {
    if (std::string(kBuiltModule).empty()) GTEST_SKIP() << "this build has no window";
    const Result<WindowEntry*> entry = load_window_module(kBuiltModule);
    ASSERT_TRUE(entry.ok()) << entry.error().message;
    EXPECT_NE(entry.value(), nullptr);
}

}  // namespace
}  // namespace quorel::shell
