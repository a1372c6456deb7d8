#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "signals/virtual_machine.hpp"

namespace quorel::signals {

// The identifying strings of an SMBIOS structure table (as GetSystemFirmwareTable('RSMB') returns
// it, after its 8-byte header): BIOS vendor and version (type 0), system manufacturer, product
// name and version (type 1), board manufacturer and product (type 2). Empty strings are left out.
// A malformed table ends the walk at the last whole structure.
std::vector<FirmwareString> parse_smbios_strings(std::span<const std::byte> table);

}  // namespace quorel::signals
