#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "signals/environment.hpp"

namespace quorel::signals {

// Windows: the system metrics for a remote-desktop client session and for a remotely controlled
// (shadowed) session, and the documented registry check that also catches remote sessions the
// metric calls local: HKLM\SYSTEM\CurrentControlSet\Control\Terminal Server\GlassSessionId names
// the local (console) session; a different session of this process is a remote one.
struct WindowsRemoteFacts {
    bool remote_session_metric = false;  // GetSystemMetrics(SM_REMOTESESSION)
    bool remote_control_metric = false;  // GetSystemMetrics(SM_REMOTECONTROL)
    std::optional<std::uint32_t> glass_session_id;
    std::optional<std::uint32_t> own_session_id;
};

RemoteSessionSignal assess_windows_remote_session(const WindowsRemoteFacts& facts);

// Linux: one login session as systemd-logind records it (/run/systemd/sessions/ID).
struct LoginSession {
    std::string id;
    bool remote = false;  // REMOTE=1
    std::string service;  // SERVICE=, the PAM service that opened it (sshd, xrdp-sesman, ...)
    std::string type;     // TYPE= (tty, x11, wayland, ...)
};

// Parses the KEY=VALUE lines of a logind session file.
LoginSession parse_login_session(std::string id, std::string_view text);

struct LinuxRemoteFacts {
    // This program's own environment, only the variables that betray a remote session and are set
    // (SSH_CONNECTION, SSH_CLIENT, SSH_TTY, XRDP_SESSION, DISPLAY).
    std::vector<std::pair<std::string, std::string>> environment;
    std::vector<LoginSession> sessions;
};

// Active when this program runs in an SSH or XRDP session, on a forwarded X display, or when any
// login session on the machine is remote or opened by a remote-desktop service.
RemoteSessionSignal assess_linux_remote_session(const LinuxRemoteFacts& facts);

// This machine, now.
RemoteSessionSignal read_remote_session();

}  // namespace quorel::signals
