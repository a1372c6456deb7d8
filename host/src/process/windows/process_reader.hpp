#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "process/process_snapshot.hpp"
#include "process/windows/process_opener.hpp"
#include "process/windows/version_info.hpp"

namespace quorel::process::windows {

// Learns each listed process's executable path, in table order, one entry per PID: opened for
// query + read, the main module's name is read (UTF-16 -> UTF-8, U+FFFD for ill-formed units);
// opened only for limited query, the path is restricted; not opened at all, it is absent.
// PID 0 is never opened. With `versions`, a readable executable's version strings come along.
std::vector<RawProcess> read_processes(std::span<const std::uint64_t> pids, ProcessOpener& opener,
                                       VersionLookup* versions = nullptr);

}  // namespace quorel::process::windows
