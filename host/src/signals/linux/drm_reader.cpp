#include "signals/linux/drm_reader.hpp"

#include <algorithm>
#include <filesystem>

#include "signals/linux/sysfs_text.hpp"

namespace quorel::signals {

namespace drm {

std::vector<DrmConnector> read_connectors(const std::string& root) {
    std::vector<DrmConnector> connectors;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
        const std::string name = entry.path().filename().string();
        // "card0" is the device itself; its connectors are "card0-HDMI-A-1" and the like.
        if (name.rfind("card", 0) != 0 || name.find('-') == std::string::npos) continue;
        auto status = sysfs::read_first_line(entry.path().string() + "/status");
        if (!status) continue;
        connectors.push_back({name, std::move(*status)});
    }
    std::sort(connectors.begin(), connectors.end(),
              [](const DrmConnector& a, const DrmConnector& b) { return a.name < b.name; });
    return connectors;
}

}  // namespace drm

DisplaySignal read_displays() { return assess_drm_connectors(drm::read_connectors()); }

}  // namespace quorel::signals
