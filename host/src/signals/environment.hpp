#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorel::signals {

// What the machine's surroundings say beyond the process list. Every signal carries the facts it
// rests on, so the person reading it can judge it; none is a verdict by itself.

// A virtual machine hides the real desktop; hypervisors on ordinary laptops (Hyper-V, WSL) make
// this a soft signal: "likely", with its evidence.
struct VirtualMachineSignal {
    bool likely = false;
    std::vector<std::string> evidence;

    friend bool operator==(const VirtualMachineSignal&, const VirtualMachineSignal&) = default;
};

// Someone working this session from elsewhere, or watching and steering it.
struct RemoteSessionSignal {
    bool active = false;
    std::vector<std::string> evidence;

    friend bool operator==(const RemoteSessionSignal&, const RemoteSessionSignal&) = default;
};

// Active displays; nullopt where the platform could not be asked ("not checked", never "none").
struct DisplaySignal {
    std::optional<int> count;
    std::optional<bool> mirrored;

    friend bool operator==(const DisplaySignal&, const DisplaySignal&) = default;
};

// A visible top-level window whose content is kept out of screen captures.
struct HiddenWindow {
    std::string pid;
    std::string name;  // the owning process's lower-cased executable path, as in process lists
    std::string title;

    friend bool operator==(const HiddenWindow&, const HiddenWindow&) = default;
};

struct CaptureHiddenSignal {
    bool checked = false;  // false: this platform (or this system) cannot tell
    std::vector<HiddenWindow> windows;

    friend bool operator==(const CaptureHiddenSignal&, const CaptureHiddenSignal&) = default;
};

struct EnvironmentSignals {
    VirtualMachineSignal virtual_machine;
    RemoteSessionSignal remote_session;
    DisplaySignal displays;
    CaptureHiddenSignal capture_hidden_windows;

    friend bool operator==(const EnvironmentSignals&, const EnvironmentSignals&) = default;
};

// Reads all four from this machine, now (the virtual-machine evidence once per run).
EnvironmentSignals read_environment();

}  // namespace quorel::signals
