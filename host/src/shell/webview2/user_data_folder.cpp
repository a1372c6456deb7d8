#include "shell/webview2/user_data_folder.hpp"

#include <windows.h>
// after windows.h
#include <knownfolders.h>
#include <shlobj.h>

#include "text/windows/wide_text.hpp"

namespace quorel::shell::webview2 {
namespace {

Result<std::wstring> absolute(const std::wstring& path) {
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return Error{"the profile folder " + text::narrow(path) + " is not a valid path"};
    std::wstring out(needed, L'\0');
    const DWORD n = GetFullPathNameW(path.c_str(), needed, out.data(), nullptr);
    out.resize(n);
    return out;
}

}  // namespace

Result<std::wstring> user_data_folder(const std::optional<std::string>& profile) {
    std::wstring folder;
    if (profile) {
        Result<std::wstring> full = absolute(text::widen(*profile));
        if (!full) return full;
        folder = std::move(full).value();
    } else {
        PWSTR local = nullptr;
        if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local))) {
            CoTaskMemFree(local);
            return Error{"the user's local application-data folder is unknown"};
        }
        folder = std::wstring(local) + L"\\Quorel\\WebView2";
        CoTaskMemFree(local);
    }
    const int made = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS) {
        return Error{"the profile folder " + text::narrow(folder) + " cannot be created (error " +
                     std::to_string(made) + ")"};
    }
    return folder;
}

}  // namespace quorel::shell::webview2
