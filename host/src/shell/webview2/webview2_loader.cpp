#include "shell/webview2/webview2_loader.hpp"

#include <string>

#include "text/windows/wide_text.hpp"

namespace quorel::shell::webview2 {
namespace {

std::wstring executable_folder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

template <class F>
F resolve(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

Result<LoaderApi> load_loader() {
    const std::wstring path = executable_folder() + kLoaderDll;
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        return Error{"Quorel cannot open the web view: " + text::narrow(path) +
                     " is missing or damaged. Reinstall Quorel."};
    }
    LoaderApi api;
    api.get_available_version = resolve<LoaderApi::GetAvailableVersion>(
        module, "GetAvailableCoreWebView2BrowserVersionString");
    api.compare_versions = resolve<LoaderApi::CompareVersions>(module, "CompareBrowserVersions");
    api.create_environment =
        resolve<LoaderApi::CreateEnvironment>(module, "CreateCoreWebView2EnvironmentWithOptions");
    if (!api.get_available_version || !api.compare_versions || !api.create_environment) {
        return Error{"Quorel cannot open the web view: " + text::narrow(path) +
                     " lacks an entry point the window needs. Reinstall Quorel."};
    }
    // Stays loaded for the life of the process.
    return api;
}

}  // namespace quorel::shell::webview2
