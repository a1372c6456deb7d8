// The environment signals from synthetic facts: what counts as evidence, what makes a signal
// active or likely, and the JSON the command line prints. The same on every platform.

#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include "signals/capture_hidden.hpp"
#include "signals/displays.hpp"
#include "signals/environment_json.hpp"
#include "signals/remote_session.hpp"
#include "signals/smbios_table.hpp"
#include "signals/virtual_machine.hpp"

namespace quorel::signals {
namespace {

using Strings = std::vector<std::string>;

TEST(VirtualMachineSignal, LikelyOnlyWithEvidenceBeyondMicrosoftsHypervisor) {
    const struct {
        const char* label;
        VirtualMachineFacts facts;
        bool likely;
        Strings evidence;
    } cases[] = {
        {"bare metal", {CpuidFacts{false, ""}, {{"system manufacturer", "Dell Inc."}}}, false, {}},
        {"nothing could be asked", {std::nullopt, {}}, false, {}},
        {"laptop with Hyper-V or WSL: evidence, not likely",
         {CpuidFacts{true, "Microsoft Hv"}, {{"system manufacturer", "LENOVO"}}},
         false,
         {"CPUID: hypervisor present (\"Microsoft Hv\")"}},
        {"KVM guest",
         {CpuidFacts{true, "KVMKVMKVM"},
          {{"system manufacturer", "QEMU"},
           {"system product", "Standard PC (Q35 + ICH9, 2009)"},
           {"BIOS vendor", "SeaBIOS"}}},
         true,
         {"CPUID: hypervisor present (\"KVMKVMKVM\")", "firmware system manufacturer: \"QEMU\"",
          "firmware BIOS vendor: \"SeaBIOS\""}},
        {"Hyper-V guest is named by its firmware",
         {CpuidFacts{true, "Microsoft Hv"},
          {{"system manufacturer", "Microsoft Corporation"},
           {"system product", "Virtual Machine"}}},
         true,
         {"CPUID: hypervisor present (\"Microsoft Hv\")",
          "firmware system product: \"Virtual Machine\""}},
        {"hypervisor hidden from CPUID, firmware still tells",
         {CpuidFacts{false, ""}, {{"system product", "VMware Virtual Platform"}}},
         true,
         {"firmware system product: \"VMware Virtual Platform\""}},
        {"unknown hypervisor without a vendor",
         {CpuidFacts{true, "   "}, {}},
         true,
         {"CPUID: hypervisor present"}},
        {"VirtualBox, case and padding",
         {std::nullopt, {{"board product", "  VIRTUALBOX "}}},
         true,
         {"firmware board product: \"VIRTUALBOX\""}},
    };
    for (const auto& c : cases) {
        const VirtualMachineSignal signal = assess_virtual_machine(c.facts);
        EXPECT_EQ(signal.likely, c.likely) << c.label;
        EXPECT_EQ(signal.evidence, c.evidence) << c.label;
    }
}

// Builds an SMBIOS structure: formatted area (type, length, handle, then `fields`) and strings.
std::vector<std::byte> structure(unsigned type, const std::vector<unsigned>& fields,
                                 const Strings& strings) {
    std::vector<std::byte> out;
    out.push_back(std::byte(type));
    out.push_back(std::byte(4 + fields.size()));
    out.push_back(std::byte{0x10});
    out.push_back(std::byte{0});
    for (unsigned f : fields) out.push_back(std::byte(f));
    for (const auto& s : strings) {
        for (char ch : s) out.push_back(std::byte(ch));
        out.push_back(std::byte{0});
    }
    if (strings.empty()) out.push_back(std::byte{0});
    out.push_back(std::byte{0});
    return out;
}

std::vector<std::byte> concat(std::initializer_list<std::vector<std::byte>> parts) {
    std::vector<std::byte> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(SmbiosTable, ReadsTheIdentifyingStrings) {
    const auto bios = structure(0, {1, 2, 0, 0}, {"SeaBIOS", "1.16.2"});
    const auto system = structure(1, {1, 2, 0, 3}, {"QEMU", "Standard PC", "unused"});
    const auto processor = structure(4, {1}, {"Some CPU"});
    const auto board = structure(2, {1, 0}, {"Board Co"});
    const auto no_strings = structure(1, {0, 0, 0}, {});
    const auto end = structure(127, {}, {});
    const struct {
        const char* label;
        std::vector<std::byte> table;
        std::vector<std::pair<std::string, std::string>> expected;
    } cases[] = {
        {"typical table",
         concat({bios, processor, system, board, end, structure(1, {1}, {"after end"})}),
         {{"BIOS vendor", "SeaBIOS"},
          {"BIOS version", "1.16.2"},
          {"system manufacturer", "QEMU"},
          {"system product", "Standard PC"},
          {"board manufacturer", "Board Co"}}},
        {"empty string sets and zero indexes",
         concat({no_strings, bios}),
         {{"BIOS vendor", "SeaBIOS"}, {"BIOS version", "1.16.2"}}},
        {"empty table", {}, {}},
        {"cut inside the strings keeps the whole structures before",
         [&] {
             auto t = concat({bios, system});
             t.resize(bios.size() + system.size() - 5);
             return t;
         }(),
         {{"BIOS vendor", "SeaBIOS"}, {"BIOS version", "1.16.2"}}},
        {"length byte below the header ends the walk",
         [&] {
             auto t = concat({bios, system});
             t[bios.size() + 1] = std::byte{2};
             return t;
         }(),
         {{"BIOS vendor", "SeaBIOS"}, {"BIOS version", "1.16.2"}}},
        {"string index past the set is ignored",
         structure(1, {5, 1}, {"Only"}),
         {{"system product", "Only"}}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, std::string>> got;
        for (const auto& s : parse_smbios_strings(c.table)) got.emplace_back(s.field, s.value);
        EXPECT_EQ(got, c.expected) << c.label;
    }
}

TEST(RemoteSessionSignal, WindowsMetricsAndTheGlassSessionCheck) {
    const struct {
        const char* label;
        WindowsRemoteFacts facts;
        bool active;
        std::size_t evidence;
    } cases[] = {
        {"console session", {false, false, 1u, 1u}, false, 0},
        {"no registry value", {false, false, std::nullopt, 2u}, false, 0},
        {"remote desktop client session", {true, false, 1u, 2u}, true, 1},
        {"remotely controlled console", {false, true, 1u, 1u}, true, 1},
        {"remote session the metric calls local", {false, false, 1u, 3u}, true, 1},
        {"both metrics", {true, true, std::nullopt, std::nullopt}, true, 2},
    };
    for (const auto& c : cases) {
        const auto signal = assess_windows_remote_session(c.facts);
        EXPECT_EQ(signal.active, c.active) << c.label;
        EXPECT_EQ(signal.evidence.size(), c.evidence) << c.label;
    }
    EXPECT_EQ(assess_windows_remote_session({false, false, 1u, 3u}).evidence,
              Strings{"this program runs in session 3, the local console is session 1"});
}

TEST(RemoteSessionSignal, LinuxSessionsAndEnvironment) {
    const LoginSession local_seat = parse_login_session(
        "2",
        "# This is private "
        "data.\nUID=1000\nUSER=ann\nACTIVE=1\nTYPE=wayland\nSERVICE=gdm-password\n");
    const LoginSession ssh = parse_login_session(
        "7", "UID=1000\nREMOTE=1\nREMOTE_HOST=203.0.113.9\nTYPE=tty\nSERVICE=sshd\n");
    const LoginSession xrdp = parse_login_session("9", "TYPE=x11\nSERVICE=xrdp-sesman\n");
    EXPECT_FALSE(local_seat.remote);
    EXPECT_EQ(local_seat.type, "wayland");
    EXPECT_TRUE(ssh.remote);
    EXPECT_EQ(ssh.service, "sshd");

    const struct {
        const char* label;
        LinuxRemoteFacts facts;
        bool active;
        Strings evidence;
    } cases[] = {
        {"local desktop", {{{"DISPLAY", ":0"}}, {local_seat}}, false, {}},
        {"local display by socket path", {{{"DISPLAY", "unix:1"}}, {}}, false, {}},
        {"someone logged in over SSH",
         {{{"DISPLAY", ":0"}}, {local_seat, ssh}},
         true,
         {"login session 7 is remote (sshd)"}},
        {"this program in an SSH session with X forwarding",
         {{{"SSH_CONNECTION", "203.0.113.9 5555 10.0.0.2 22"}, {"DISPLAY", "localhost:10.0"}}, {}},
         true,
         {"this program runs in an SSH session (SSH_CONNECTION is set)",
          "the X display \"localhost:10.0\" is reached over the network"}},
        {"XRDP desktop",
         {{{"XRDP_SESSION", "1"}}, {xrdp}},
         true,
         {"this desktop is an XRDP session (XRDP_SESSION is set)",
          "login session 9 is a remote-desktop session (xrdp-sesman)"}},
        {"empty variables say nothing", {{{"SSH_TTY", ""}}, {}}, false, {}},
    };
    for (const auto& c : cases) {
        const auto signal = assess_linux_remote_session(c.facts);
        EXPECT_EQ(signal.active, c.active) << c.label;
        EXPECT_EQ(signal.evidence, c.evidence) << c.label;
    }
}

TEST(DisplaySignal, CountsTargetsAndSeesSharedSources) {
    const DisplayEnd s0{1, 0, 0}, s1{1, 0, 1}, t0{1, 0, 100}, t1{1, 0, 101}, t2{2, 0, 100};
    const struct {
        const char* label;
        std::vector<DisplayPath> paths;
        DisplaySignal expected;
    } cases[] = {
        {"one display", {{s0, t0}}, {1, false}},
        {"extended desktop", {{s0, t0}, {s1, t1}}, {2, false}},
        {"mirrored: one source on two targets", {{s0, t0}, {s0, t1}}, {2, true}},
        {"same target id on another adapter is another display", {{s0, t0}, {s1, t2}}, {2, false}},
        {"no active path", {}, {0, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(assess_display_paths(c.paths), c.expected) << c.label;

    const struct {
        const char* label;
        std::vector<DrmConnector> connectors;
        DisplaySignal expected;
    } drm[] = {
        {"laptop panel and one monitor",
         {{"card0-eDP-1", "connected"},
          {"card0-HDMI-A-1", "connected"},
          {"card0-DP-1", "disconnected"}},
         {2, std::nullopt}},
        {"lid closed, nothing plugged", {{"card0-eDP-1", "unknown"}}, {0, std::nullopt}},
        {"no DRM connectors: not checked", {}, {std::nullopt, std::nullopt}},
    };
    for (const auto& c : drm) EXPECT_EQ(assess_drm_connectors(c.connectors), c.expected) << c.label;
}

TEST(CaptureHiddenSignal, ListsVisibleWindowsKeptOutOfCaptures) {
    const WindowScan scan{true,
                          {{10, true, 0x11, "Overlay"},
                           {11, true, 0x0, "Editor"},
                           {12, false, 0x11, "Hidden helper"},
                           {13, true, 0x1, "Black in captures"}}};
    std::vector<std::uint64_t> asked;
    const auto names = [&](std::uint64_t pid) {
        asked.push_back(pid);
        return "c:\\tools\\p" + std::to_string(pid) + ".exe";
    };
    const CaptureHiddenSignal signal = assess_capture_hidden(scan, names);
    EXPECT_TRUE(signal.checked);
    EXPECT_EQ(signal.windows,
              (std::vector<HiddenWindow>{{"10", "c:\\tools\\p10.exe", "Overlay"},
                                         {"13", "c:\\tools\\p13.exe", "Black in captures"}}));
    EXPECT_EQ(asked, (std::vector<std::uint64_t>{10, 13}));

    // A system whose affinity query does not answer has checked nothing, whatever it listed.
    const CaptureHiddenSignal unanswered =
        assess_capture_hidden(WindowScan{false, scan.windows}, names);
    EXPECT_FALSE(unanswered.checked);
    EXPECT_TRUE(unanswered.windows.empty());
}

TEST(EnvironmentJson, HasTheDocumentedShape) {
    const EnvironmentSignals all{{true, {"CPUID: hypervisor present (\"KVMKVMKVM\")"}},
                                 {true, {"login session 7 is remote (sshd)"}},
                                 {2, true},
                                 {true, {{"10", "c:\\o.exe", "Overlay"}}}};
    EXPECT_EQ(
        to_json(all).dump(),
        R"j({"virtualMachine":{"likely":true,"evidence":["CPUID: hypervisor present (\"KVMKVMKVM\")"]},)j"
        R"j("remoteSession":{"active":true,"evidence":["login session 7 is remote (sshd)"]},)j"
        R"("displays":{"count":2,"mirrored":true},)"
        R"("captureHiddenWindows":{"checked":true,"windows":[{"pid":"10","name":"c:\\o.exe","title":"Overlay"}]}})");
    // Not checked is null or false with no windows, never a made-up "none".
    EXPECT_EQ(to_json(EnvironmentSignals{}).dump(),
              R"({"virtualMachine":{"likely":false,"evidence":[]},)"
              R"("remoteSession":{"active":false,"evidence":[]},)"
              R"("displays":{"count":null,"mirrored":null},)"
              R"("captureHiddenWindows":{"checked":false,"windows":[]}})");
}

}  // namespace
}  // namespace quorel::signals
