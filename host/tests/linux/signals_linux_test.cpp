// The Linux readers behind the environment signals, on folders laid out like sysfs, and the real
// machine's answer where this platform cannot check.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "signals/capture_hidden.hpp"
#include "signals/environment.hpp"
#include "signals/linux/dmi_reader.hpp"
#include "signals/linux/drm_reader.hpp"

namespace quorel::signals {
namespace {

namespace fs = std::filesystem;

class TempTree {
  public:
    TempTree()
        : root_(fs::temp_directory_path() / ("quorel-signals-" + std::to_string(::getpid()))) {
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    ~TempTree() { fs::remove_all(root_); }
    void write(const std::string& relative, const std::string& text) const {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << text;
    }
    std::string path() const { return root_.string(); }

  private:
    fs::path root_;
};

TEST(LinuxDmiReader, ReadsTheFirmwareAttributesThatExist) {
    TempTree tree;
    tree.write("sys_vendor", "QEMU\n");
    tree.write("product_name", "Standard PC (i440FX + PIIX, 1996)\n");
    tree.write("bios_vendor", "\n");  // empty: left out
    tree.write("board_vendor", "Board Co\n");
    const auto strings = dmi::read_dmi_strings(tree.path());
    std::vector<std::pair<std::string, std::string>> got;
    got.reserve(strings.size());
    for (const auto& s : strings) got.emplace_back(s.field, s.value);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {"system manufacturer", "QEMU"},
                       {"system product", "Standard PC (i440FX + PIIX, 1996)"},
                       {"board manufacturer", "Board Co"}}));
    EXPECT_TRUE(dmi::read_dmi_strings(tree.path() + "/absent").empty());
}

TEST(LinuxDrmReader, ReadsConnectorStatusesOnly) {
    TempTree tree;
    tree.write("card0/dev", "226:0\n");  // the device itself, not a connector
    tree.write("card0-eDP-1/status", "connected\n");
    tree.write("card0-HDMI-A-1/status", "disconnected\n");
    tree.write("card1-DP-2/status", "connected\n");
    tree.write("renderD128/dev", "226:128\n");
    tree.write("card1-DP-3/enabled", "disabled\n");  // no status: not a readable connector
    const auto connectors = drm::read_connectors(tree.path());
    std::vector<std::pair<std::string, std::string>> got;
    got.reserve(connectors.size());
    for (const auto& c : connectors) got.emplace_back(c.name, c.status);
    EXPECT_EQ(got,
              (std::vector<std::pair<std::string, std::string>>{{"card0-HDMI-A-1", "disconnected"},
                                                                {"card0-eDP-1", "connected"},
                                                                {"card1-DP-2", "connected"}}));
    EXPECT_EQ(assess_drm_connectors(connectors), (DisplaySignal{2, std::nullopt}));
}

TEST(LinuxEnvironment, WhatThisPlatformCannotCheckIsNotChecked) {
    const EnvironmentSignals signals = read_environment();
    EXPECT_FALSE(signals.capture_hidden_windows.checked);
    EXPECT_TRUE(signals.capture_hidden_windows.windows.empty());
    // The kernel never says whether outputs mirror each other.
    EXPECT_FALSE(signals.displays.mirrored.has_value());
    // Without DRM connectors (a container, no graphics driver) the count is unknown, not zero.
    if (drm::read_connectors().empty()) {
        EXPECT_FALSE(signals.displays.count.has_value());
    }
    // A hypervisor on its own is evidence; evidence always names its source.
    for (const auto& line : signals.virtual_machine.evidence) {
        EXPECT_TRUE(line.rfind("CPUID: ", 0) == 0 || line.rfind("firmware ", 0) == 0) << line;
    }
}

}  // namespace
}  // namespace quorel::signals
