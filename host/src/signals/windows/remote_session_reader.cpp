#include <windows.h>

#include "signals/remote_session.hpp"

namespace quorel::signals {
namespace {

std::optional<std::uint32_t> glass_session_id() {
    DWORD value = 0;
    DWORD size = sizeof value;
    const LSTATUS status =
        RegGetValueW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Terminal Server",
                     L"GlassSessionId", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return value;
}

std::optional<std::uint32_t> own_session_id() {
    DWORD session = 0;
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &session)) return std::nullopt;
    return session;
}

}  // namespace

RemoteSessionSignal read_remote_session() {
    WindowsRemoteFacts facts;
    facts.remote_session_metric = GetSystemMetrics(SM_REMOTESESSION) != 0;
    facts.remote_control_metric = GetSystemMetrics(SM_REMOTECONTROL) != 0;
    facts.glass_session_id = glass_session_id();
    facts.own_session_id = own_session_id();
    return assess_windows_remote_session(facts);
}

}  // namespace quorel::signals
