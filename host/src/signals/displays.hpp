#pragma once

#include <compare>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "signals/environment.hpp"

namespace quorel::signals {

// Windows: one end of an active display path (QueryDisplayConfig), an adapter and an ID on it.
struct DisplayEnd {
    std::uint32_t adapter_low = 0;
    std::int32_t adapter_high = 0;
    std::uint32_t id = 0;

    // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy misreads the defaulted comparison
    friend auto operator<=>(const DisplayEnd&, const DisplayEnd&) = default;
};

struct DisplayPath {
    DisplayEnd source;  // what is drawn (a desktop area)
    DisplayEnd target;  // where it is shown (a monitor)
};

// Counts the distinct targets of the active paths; a source shown on more than one target is a
// mirrored (cloned) display.
DisplaySignal assess_display_paths(std::span<const DisplayPath> paths);

// Linux: one connector of the kernel's DRM devices (/sys/class/drm/cardN-NAME/status).
struct DrmConnector {
    std::string name;
    std::string status;  // "connected", "disconnected" or "unknown"
};

// Counts the connected outputs. The kernel does not say which outputs show the same picture, so
// `mirrored` stays unknown; with no connector at all nothing could be checked (e.g. no graphics
// driver, a container) and the count is unknown too.
DisplaySignal assess_drm_connectors(std::span<const DrmConnector> connectors);

// This machine, now.
DisplaySignal read_displays();

}  // namespace quorel::signals
