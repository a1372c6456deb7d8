#include "process/windows/process_table.hpp"

#include <windows.h>
#include <winternl.h>

#include <cstring>

namespace quorel::process::windows {

std::vector<std::uint64_t> parse_process_table(std::span<const std::byte> buffer) {
    std::vector<std::uint64_t> pids;
    std::size_t offset = 0;
    while (buffer.size() >= sizeof(SYSTEM_PROCESS_INFORMATION) &&
           offset <= buffer.size() - sizeof(SYSTEM_PROCESS_INFORMATION)) {
        SYSTEM_PROCESS_INFORMATION entry;  // copied: the buffer need not be aligned
        std::memcpy(&entry, buffer.data() + offset, sizeof entry);
        pids.push_back(reinterpret_cast<std::uintptr_t>(entry.UniqueProcessId));
        if (entry.NextEntryOffset == 0) break;
        offset += entry.NextEntryOffset;
    }
    return pids;
}

std::vector<std::byte> query_process_table() {
    constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);
    std::vector<std::byte> buffer(256 * 1024);
    // The table can grow between the size query and the next call, so retry a few times with room
    // to spare.
    for (int attempt = 0; attempt < 8; ++attempt) {
        ULONG needed = 0;
        const NTSTATUS status = NtQuerySystemInformation(
            SystemProcessInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == kInfoLengthMismatch) {
            buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 64 * 1024));
            continue;
        }
        if (status < 0) return {};
        buffer.resize(std::min<std::size_t>(needed, buffer.size()));
        return buffer;
    }
    return {};
}

}  // namespace quorel::process::windows
