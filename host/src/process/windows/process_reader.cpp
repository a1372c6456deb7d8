#include "process/windows/snapshot_builder.hpp"

#include <string>
#include <unordered_set>

#include "text/unicode_text.hpp"

namespace quorel::process::windows {

std::vector<ProcessInfo> build_snapshot(std::span<const std::uint64_t> pids, ProcessOpener& opener) {
    // The idle process: opening it is pointless and, on some systems, fails noisily.
    constexpr std::uint64_t kIdleProcessId = 0;
    std::vector<ProcessInfo> snapshot;
    std::unordered_set<std::uint64_t> seen;
    for (const std::uint64_t pid : pids) {
        if (pid == kIdleProcessId || !seen.insert(pid).second) continue;
        std::string name;
        if (auto full = opener.open(pid, Access::kQueryAndRead)) {
            name = text::to_lower_full(text::utf16_to_utf8(full->main_module_path()));
        } else if (!opener.open(pid, Access::kLimitedQuery)) {
            continue;
        }
        snapshot.push_back({std::to_string(pid), std::move(name)});
    }
    return snapshot;
}

}  // namespace quorel::process::windows
