#include <windows.h>

#include <cstring>
#include <span>
#include <vector>

#include "signals/smbios_table.hpp"
#include "signals/virtual_machine.hpp"

namespace quorel::signals {
namespace {

// GetSystemFirmwareTable('RSMB'): a RawSMBIOSData header of 8 bytes, then the structure table.
std::vector<FirmwareString> read_smbios_strings() {
    constexpr DWORD kRawSmbios = 'R' << 24 | 'S' << 16 | 'M' << 8 | 'B';
    constexpr std::size_t kHeaderBytes = 8;
    const UINT size = GetSystemFirmwareTable(kRawSmbios, 0, nullptr, 0);
    if (size <= kHeaderBytes) return {};
    std::vector<std::byte> buffer(size);
    const UINT written = GetSystemFirmwareTable(kRawSmbios, 0, buffer.data(), size);
    if (written <= kHeaderBytes || written > size) return {};
    DWORD table_length = 0;
    std::memcpy(&table_length, buffer.data() + 4, sizeof table_length);
    const std::size_t available = written - kHeaderBytes;
    const std::size_t length = table_length < available ? table_length : available;
    return parse_smbios_strings(std::span(buffer).subspan(kHeaderBytes, length));
}

}  // namespace

VirtualMachineFacts read_virtual_machine_facts() {
    return {read_cpuid_facts(), read_smbios_strings()};
}

}  // namespace quorel::signals
