#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "process/process_info.hpp"
#include "process/windows/process_opener.hpp"

namespace quorel::process::windows {

// Turns the system's process table into ProcessInfo records, in table order: each process is
// opened for query + read, else for limited query (then its name is empty); one that cannot be
// opened has no path and is left out, and PID 0 is never opened. Paths become UTF-8 (U+FFFD for
// ill-formed units) and are lower-cased by full Unicode rules. At most one entry per PID.
std::vector<ProcessInfo> build_snapshot(std::span<const std::uint64_t> pids, ProcessOpener& opener);

}  // namespace quorel::process::windows
