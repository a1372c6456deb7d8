#pragma once

#include <optional>
#include <string>

namespace quorel::signals::sysfs {

// The first line of a small text file such as a sysfs attribute; nullopt when it cannot be read.
std::optional<std::string> read_first_line(const std::string& path);

}  // namespace quorel::signals::sysfs
