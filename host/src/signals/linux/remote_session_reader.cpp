#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "signals/remote_session.hpp"

namespace quorel::signals {
namespace {

// logind keeps one small file per login session here; absent without systemd.
constexpr std::string_view kLogindSessions = "/run/systemd/sessions";

std::vector<LoginSession> read_login_sessions() {
    std::vector<LoginSession> sessions;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(kLogindSessions), error)) {
        // Files only: ".ref" FIFOs live alongside.
        if (!entry.is_regular_file(error) || entry.path().has_extension()) continue;
        std::ifstream file(entry.path());
        if (!file) continue;
        std::ostringstream text;
        text << file.rdbuf();
        sessions.push_back(parse_login_session(entry.path().filename().string(), text.str()));
    }
    return sessions;
}

}  // namespace

RemoteSessionSignal read_remote_session() {
    LinuxRemoteFacts facts;
    for (const char* name :
         {"SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY", "XRDP_SESSION", "DISPLAY"}) {
        if (const char* value = std::getenv(name)) facts.environment.emplace_back(name, value);
    }
    facts.sessions = read_login_sessions();
    return assess_linux_remote_session(facts);
}

}  // namespace quorel::signals
