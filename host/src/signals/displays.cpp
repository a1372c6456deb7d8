#include "signals/displays.hpp"

#include <map>
#include <set>

namespace quorel::signals {

DisplaySignal assess_display_paths(std::span<const DisplayPath> paths) {
    std::set<DisplayEnd> targets;
    std::map<DisplayEnd, std::set<DisplayEnd>> targets_per_source;
    for (const DisplayPath& path : paths) {
        targets.insert(path.target);
        targets_per_source[path.source].insert(path.target);
    }
    bool mirrored = false;
    for (const auto& [source, shown_on] : targets_per_source) mirrored |= shown_on.size() > 1;
    return {static_cast<int>(targets.size()), mirrored};
}

DisplaySignal assess_drm_connectors(std::span<const DrmConnector> connectors) {
    if (connectors.empty()) return {};
    int connected = 0;
    for (const DrmConnector& connector : connectors) connected += connector.status == "connected";
    return {connected, std::nullopt};
}

}  // namespace quorel::signals
