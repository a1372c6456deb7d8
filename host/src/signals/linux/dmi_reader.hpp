#pragma once

#include <string>
#include <vector>

#include "signals/virtual_machine.hpp"

namespace quorel::signals::dmi {

// The firmware strings the kernel shows every user under `root` (normally /sys/class/dmi/id).
// Attributes that are missing or unreadable are left out.
std::vector<FirmwareString> read_dmi_strings(const std::string& root = "/sys/class/dmi/id");

}  // namespace quorel::signals::dmi
