#include "signals/remote_session.hpp"

#include <algorithm>
#include <array>

namespace quorel::signals {
namespace {

// PAM services of remote-desktop servers.
constexpr std::array<std::string_view, 4> kRemoteDesktopServices = {"xrdp", "vnc", "rdp",
                                                                    "remote-desktop"};

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// A display name such as "localhost:10.0" or "host:0" lives on another X server reached over the
// network (SSH X forwarding does exactly this); ":0" and "unix:0" are local.
bool is_network_display(std::string_view display) {
    const auto colon = display.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const std::string_view host = display.substr(0, colon);
    return host != "unix" && host.front() != '/';
}

}  // namespace

RemoteSessionSignal assess_windows_remote_session(const WindowsRemoteFacts& facts) {
    RemoteSessionSignal signal;
    if (facts.remote_session_metric) {
        signal.active = true;
        signal.evidence.emplace_back("this is a remote desktop session (SM_REMOTESESSION)");
    }
    if (facts.remote_control_metric) {
        signal.active = true;
        signal.evidence.emplace_back(
            "this session is being remotely controlled (SM_REMOTECONTROL)");
    }
    if (!facts.remote_session_metric && facts.glass_session_id && facts.own_session_id &&
        *facts.glass_session_id != *facts.own_session_id) {
        signal.active = true;
        signal.evidence.emplace_back(
            "this program runs in session " + std::to_string(*facts.own_session_id) +
            ", the local console is session " + std::to_string(*facts.glass_session_id));
    }
    return signal;
}

LoginSession parse_login_session(std::string id, std::string_view text) {
    LoginSession session;
    session.id = std::move(id);
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (key == "REMOTE") {
            session.remote = value == "1" || value == "yes" || value == "true";
        } else if (key == "SERVICE") {
            session.service = std::string(value);
        } else if (key == "TYPE") {
            session.type = std::string(value);
        }
    }
    return session;
}

RemoteSessionSignal assess_linux_remote_session(const LinuxRemoteFacts& facts) {
    RemoteSessionSignal signal;
    for (const auto& [name, value] : facts.environment) {
        if (value.empty()) continue;
        if (name == "SSH_CONNECTION" || name == "SSH_CLIENT" || name == "SSH_TTY") {
            signal.active = true;
            signal.evidence.emplace_back("this program runs in an SSH session (" + name +
                                         " is set)");
        } else if (name == "XRDP_SESSION") {
            signal.active = true;
            signal.evidence.emplace_back("this desktop is an XRDP session (XRDP_SESSION is set)");
        } else if (name == "DISPLAY" && is_network_display(value)) {
            signal.active = true;
            signal.evidence.emplace_back("the X display \"" + value +
                                         "\" is reached over the network");
        }
    }
    for (const LoginSession& session : facts.sessions) {
        const bool desktop_service = std::any_of(
            kRemoteDesktopServices.begin(), kRemoteDesktopServices.end(),
            [&](std::string_view service) { return contains(session.service, service); });
        if (!session.remote && !desktop_service) continue;
        signal.active = true;
        std::string line = "login session " + session.id + " is ";
        line += session.remote ? "remote" : "a remote-desktop session";
        if (!session.service.empty()) line += " (" + session.service + ")";
        signal.evidence.emplace_back(std::move(line));
    }
    return signal;
}

}  // namespace quorel::signals
