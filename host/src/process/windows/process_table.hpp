#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quorel::process::windows {

// The process IDs of a SystemProcessInformation buffer, in the system's table order. A malformed
// chain (an entry or next-offset running past the buffer) ends the walk at the last whole entry.
std::vector<std::uint64_t> parse_process_table(std::span<const std::byte> buffer);

// A fresh SystemProcessInformation buffer from NtQuerySystemInformation (empty if the call
// fails).
std::vector<std::byte> query_process_table();

}  // namespace quorel::process::windows
