#include "signals/linux/dmi_reader.hpp"

#include <array>

#include "signals/linux/sysfs_text.hpp"

namespace quorel::signals {

namespace dmi {

std::vector<FirmwareString> read_dmi_strings(const std::string& root) {
    // The same fields the SMBIOS table gives on Windows, so evidence reads alike on both.
    struct Attribute {
        const char* file;
        const char* field;
    };
    static constexpr std::array<Attribute, 7> kAttributes = {{
        {"bios_vendor", "BIOS vendor"},
        {"bios_version", "BIOS version"},
        {"sys_vendor", "system manufacturer"},
        {"product_name", "system product"},
        {"product_version", "system version"},
        {"board_vendor", "board manufacturer"},
        {"board_name", "board product"},
    }};
    std::vector<FirmwareString> strings;
    for (const auto& attribute : kAttributes) {
        auto value = sysfs::read_first_line(root + "/" + attribute.file);
        if (value && !value->empty()) strings.push_back({attribute.field, std::move(*value)});
    }
    return strings;
}

}  // namespace dmi

VirtualMachineFacts read_virtual_machine_facts() {
    return {read_cpuid_facts(), dmi::read_dmi_strings()};
}

}  // namespace quorel::signals
