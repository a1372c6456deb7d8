#pragma once

#include <string>
#include <vector>

#include "signals/displays.hpp"

namespace quorel::signals::drm {

// The connectors under `root` (normally /sys/class/drm): entries named cardN-NAME that carry a
// status attribute.
std::vector<DrmConnector> read_connectors(const std::string& root = "/sys/class/drm");

}  // namespace quorel::signals::drm
