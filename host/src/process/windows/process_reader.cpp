#include "process/windows/process_reader.hpp"

#include <unordered_set>

#include "process/windows/process_table.hpp"
#include "text/unicode_text.hpp"

namespace quorel::process {

namespace windows {

std::vector<RawProcess> read_processes(std::span<const std::uint64_t> pids, ProcessOpener& opener,
                                       VersionLookup* versions) {
    // The idle process has no executable; some systems refuse or complain when it is opened.
    constexpr std::uint64_t kIdleProcessId = 0;
    std::vector<RawProcess> processes;
    std::unordered_set<std::uint64_t> seen;
    for (const std::uint64_t pid : pids) {
        if (!seen.insert(pid).second) continue;
        RawProcess raw;
        raw.pid = pid;
        if (pid == kIdleProcessId) {
            // left absent
        } else if (auto full = opener.open(pid, Access::kQueryAndRead)) {
            raw.state = PathState::Readable;
            const std::u16string path = full->main_module_path();
            raw.path = text::utf16_to_utf8(path);
            if (versions != nullptr && !path.empty()) {
                VersionStrings strings = versions->lookup(path);
                raw.original_filename = std::move(strings.original_filename);
                raw.product_name = std::move(strings.product_name);
            }
        } else if (opener.open(pid, Access::kLimitedQuery)) {
            raw.state = PathState::Restricted;
        }
        processes.push_back(std::move(raw));
    }
    return processes;
}

}  // namespace windows

std::vector<RawProcess> enumerate_processes() {
    const auto opener = windows::system_process_opener();
    return windows::read_processes(windows::parse_process_table(windows::query_process_table()),
                                   *opener, &windows::system_version_lookup());
}

}  // namespace quorel::process
