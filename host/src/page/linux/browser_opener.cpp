#include "page/browser_opener.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace quorel::page {

std::optional<Error> open_in_browser(std::string_view url) {
    const char* chosen = std::getenv(std::string(kBrowserVariable).c_str());
    const std::string program = chosen != nullptr && *chosen != '\0' ? chosen : "xdg-open";
    std::string address(url);
    std::array<char*, 3> argv = {const_cast<char*>(program.c_str()), address.data(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (failed != 0) return Error{"cannot start " + program + ": " + std::strerror(failed)};
    // Reaped in the background so no zombie is left; the browser outlives nothing of ours.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return std::nullopt;
}

}  // namespace quorel::page
