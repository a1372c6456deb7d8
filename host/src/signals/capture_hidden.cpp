#include "signals/capture_hidden.hpp"

namespace quorel::signals {

CaptureHiddenSignal assess_capture_hidden(
    const WindowScan& scan, const std::function<std::string(std::uint64_t pid)>& process_name) {
    CaptureHiddenSignal signal;
    if (!scan.affinity_answers) return signal;
    signal.checked = true;
    for (const TopLevelWindow& window : scan.windows) {
        if (!window.visible || window.display_affinity == 0) continue;
        signal.windows.push_back(
            {std::to_string(window.pid), process_name(window.pid), window.title});
    }
    return signal;
}

}  // namespace quorel::signals
