#pragma once

#include <optional>
#include <string>
#include <vector>

#include "signals/environment.hpp"

namespace quorel::signals {

// What the processor says: CPUID leaf 1, ECX bit 31 ("a hypervisor is present"), and the vendor
// signature of leaf 0x40000000 when it is.
struct CpuidFacts {
    bool hypervisor_present = false;
    std::string hypervisor_vendor;  // 12 characters as the hypervisor reports them, or empty
};

// One firmware (SMBIOS/DMI) string and where it came from, e.g. {"system manufacturer", "QEMU"}.
struct FirmwareString {
    std::string field;
    std::string value;
};

struct VirtualMachineFacts {
    std::optional<CpuidFacts> cpuid;  // nullopt: not an x86 processor, nothing asked
    std::vector<FirmwareString> firmware;
};

// Likely a virtual machine when the firmware names a virtual platform, or when a hypervisor other
// than Microsoft's is present. Microsoft's alone is what Hyper-V, WSL and virtualisation-based
// security show on ordinary computers: it is reported as evidence, not counted.
VirtualMachineSignal assess_virtual_machine(const VirtualMachineFacts& facts);

// This processor (x86 only; nullopt elsewhere).
std::optional<CpuidFacts> read_cpuid_facts();

// The firmware strings this platform lets an ordinary user read (Linux: /sys/class/dmi/id;
// Windows: the SMBIOS table), plus the processor's answer.
VirtualMachineFacts read_virtual_machine_facts();

}  // namespace quorel::signals
