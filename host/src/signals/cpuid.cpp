// The processor's own answer about a hypervisor. Depends on the processor, not the operating
// system, so one file serves both platforms.
#include <array>
#include <cstring>

#include "signals/virtual_machine.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace quorel::signals {

std::optional<CpuidFacts> read_cpuid_facts() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return std::nullopt;
    CpuidFacts facts;
    facts.hypervisor_present = (ecx & (1u << 31)) != 0;
    if (facts.hypervisor_present) {
        // Leaf 0x40000000 lies outside the standard range __get_cpuid checks against.
        __cpuid(0x40000000, eax, ebx, ecx, edx);
        std::array<char, 13> vendor{};
        std::memcpy(vendor.data() + 0, &ebx, 4);
        std::memcpy(vendor.data() + 4, &ecx, 4);
        std::memcpy(vendor.data() + 8, &edx, 4);
        for (char& c : vendor) {
            if (c != '\0' && (c < 0x20 || c > 0x7e)) c = '?';
        }
        facts.hypervisor_vendor = vendor.data();
    }
    return facts;
#else
    return std::nullopt;
#endif
}

}  // namespace quorel::signals
