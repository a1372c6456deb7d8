#pragma once

#include <chrono>
#include <string>

namespace quorel::firestore {

using Instant = std::chrono::sys_time<std::chrono::nanoseconds>;

// UTC, "+00:00" offset, fraction left out when zero, else 3, 6 or 9 digits: the shortest of
// those that holds the value exactly.
std::string format_rfc3339(Instant instant);

}  // namespace quorel::firestore
