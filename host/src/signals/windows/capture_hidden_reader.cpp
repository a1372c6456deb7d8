#include <windows.h>

#include "process/windows/process_opener.hpp"
#include "signals/capture_hidden.hpp"
#include "text/unicode_text.hpp"

namespace quorel::signals {
namespace {

// Wine implements GetWindowDisplayAffinity as a stub that always answers "none".
bool affinity_query_answers() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr;
}

std::string window_title(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    std::u16string title(static_cast<std::size_t>(length) + 1, u'\0');
    const int copied = GetWindowTextW(window, reinterpret_cast<wchar_t*>(title.data()), length + 1);
    title.resize(static_cast<std::size_t>(copied < 0 ? 0 : copied));
    return text::utf16_to_utf8(title);
}

BOOL CALLBACK collect(HWND window, LPARAM into) {
    auto& windows = *reinterpret_cast<std::vector<TopLevelWindow>*>(into);
    TopLevelWindow record;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    record.pid = pid;
    record.visible = IsWindowVisible(window) != FALSE;
    DWORD affinity = 0;
    if (record.visible && GetWindowDisplayAffinity(window, &affinity)) {
        record.display_affinity = affinity;
    }
    if (record.display_affinity != 0) record.title = window_title(window);
    windows.push_back(std::move(record));
    return TRUE;
}

}  // namespace

CaptureHiddenSignal read_capture_hidden_windows() {
    WindowScan scan;
    scan.affinity_answers = affinity_query_answers();
    if (scan.affinity_answers) {
        EnumWindows(collect, reinterpret_cast<LPARAM>(&scan.windows));
    }
    const auto opener = process::windows::system_process_opener();
    return assess_capture_hidden(scan, [&](std::uint64_t pid) -> std::string {
        auto process = opener->open(pid, process::windows::Access::kQueryAndRead);
        if (!process) return {};
        return text::to_lower_full(text::utf16_to_utf8(process->main_module_path()));
    });
}

}  // namespace quorel::signals
