#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "signals/environment.hpp"

namespace quorel::signals {

// One top-level window as the window manager lists it.
struct TopLevelWindow {
    std::uint64_t pid = 0;
    bool visible = false;
    std::uint32_t display_affinity = 0;  // GetWindowDisplayAffinity: 0 none, 0x1 monitor only,
                                         // 0x11 exclude from capture
    std::string title;                   // UTF-8
};

struct WindowScan {
    // False where the affinity query exists but does not answer truthfully (Wine's always says
    // "none"): then nothing was checked, whatever the windows say.
    bool affinity_answers = false;
    std::vector<TopLevelWindow> windows;
};

// The visible windows whose content does not appear in screen captures (either affinity keeps it
// out: "monitor only" shows them black, "exclude from capture" leaves them out), in window order,
// each with its process's executable path from `process_name`.
CaptureHiddenSignal assess_capture_hidden(
    const WindowScan& scan, const std::function<std::string(std::uint64_t pid)>& process_name);

// This machine, now (Windows only; elsewhere not checked).
CaptureHiddenSignal read_capture_hidden_windows();

}  // namespace quorel::signals
