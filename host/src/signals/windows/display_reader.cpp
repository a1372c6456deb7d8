#include <windows.h>

#include <vector>

#include "signals/displays.hpp"

namespace quorel::signals {
namespace {

DisplayEnd end_of(const LUID& adapter, UINT32 id) {
    return {static_cast<std::uint32_t>(adapter.LowPart),
            static_cast<std::int32_t>(adapter.HighPart), id};
}

}  // namespace

DisplaySignal read_displays() {
    // The configuration may change between the size query and the query itself; ask again then.
    for (int attempt = 0; attempt < 3; ++attempt) {
        UINT32 path_count = 0;
        UINT32 mode_count = 0;
        if (GetDisplayConfigBufferSizes(QDC_ONLY_ACTIVE_PATHS, &path_count, &mode_count) !=
            ERROR_SUCCESS) {
            return {};
        }
        std::vector<DISPLAYCONFIG_PATH_INFO> paths(path_count);
        std::vector<DISPLAYCONFIG_MODE_INFO> modes(mode_count);
        const LONG status = QueryDisplayConfig(QDC_ONLY_ACTIVE_PATHS, &path_count, paths.data(),
                                               &mode_count, modes.data(), nullptr);
        if (status == ERROR_INSUFFICIENT_BUFFER) continue;
        if (status != ERROR_SUCCESS) return {};
        std::vector<DisplayPath> active;
        for (UINT32 i = 0; i < path_count; ++i) {
            const DISPLAYCONFIG_PATH_INFO& path = paths[i];
            if ((path.flags & DISPLAYCONFIG_PATH_ACTIVE) == 0) continue;
            active.push_back({end_of(path.sourceInfo.adapterId, path.sourceInfo.id),
                              end_of(path.targetInfo.adapterId, path.targetInfo.id)});
        }
        return assess_display_paths(active);
    }
    return {};
}

}  // namespace quorel::signals
