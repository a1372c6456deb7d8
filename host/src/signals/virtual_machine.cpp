#include "signals/virtual_machine.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace quorel::signals {
namespace {

// Names virtual platforms put into their firmware tables (matched case-insensitively).
constexpr std::array<std::string_view, 15> kVirtualFirmware = {"vmware",
                                                               "virtualbox",
                                                               "innotek",
                                                               "qemu",
                                                               "kvm",
                                                               "xen",
                                                               "bochs",
                                                               "parallels",
                                                               "bhyve",
                                                               "hyper-v",
                                                               "virtual machine",
                                                               "amazon ec2",
                                                               "google compute engine",
                                                               "openstack",
                                                               "seabios"};

// The hypervisor signature Windows itself runs under on physical machines (Hyper-V root
// partition, virtualisation-based security, WSL 2).
constexpr std::string_view kMicrosoftHypervisor = "Microsoft Hv";

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return out;
}

std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

}  // namespace

VirtualMachineSignal assess_virtual_machine(const VirtualMachineFacts& facts) {
    VirtualMachineSignal signal;
    if (facts.cpuid && facts.cpuid->hypervisor_present) {
        const std::string vendor = trim(facts.cpuid->hypervisor_vendor);
        if (vendor.empty()) {
            signal.evidence.emplace_back("CPUID: hypervisor present");
        } else {
            signal.evidence.emplace_back("CPUID: hypervisor present (\"" + vendor + "\")");
        }
        if (vendor != kMicrosoftHypervisor) signal.likely = true;
    }
    for (const FirmwareString& firmware : facts.firmware) {
        const std::string value = trim(firmware.value);
        const std::string lower = lower_ascii(value);
        const bool names_virtual = std::any_of(
            kVirtualFirmware.begin(), kVirtualFirmware.end(),
            [&](std::string_view name) { return lower.find(name) != std::string::npos; });
        if (!names_virtual) continue;
        signal.likely = true;
        signal.evidence.emplace_back("firmware " + firmware.field + ": \"" + value + "\"");
    }
    return signal;
}

}  // namespace quorel::signals
