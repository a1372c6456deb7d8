#include "shell/webview2/runtime_check.hpp"

#include "text/windows/wide_text.hpp"

namespace quorel::shell::webview2 {
namespace {

Error missing() {
    return Error{std::string("Quorel needs the Microsoft Edge WebView2 Runtime, which is not "
                             "installed on this computer. Get the Evergreen WebView2 Runtime "
                             "from ") +
                 kRuntimeDownloadPage + ", install it, then start Quorel again."};
}

Error too_old(const std::wstring& installed) {
    return Error{"Quorel needs version " + text::narrow(kMinimumRuntimeVersion) +
                 " or newer of the Microsoft Edge WebView2 Runtime; this computer has version " +
                 text::narrow(installed) + ". Update the WebView2 Runtime from " +
                 kRuntimeDownloadPage + ", then start Quorel again."};
}

}  // namespace

Result<std::wstring> check_runtime(const LoaderApi& loader) {
    LPWSTR raw = nullptr;
    const HRESULT found = loader.get_available_version(nullptr, &raw);
    std::wstring version = raw != nullptr ? std::wstring(raw) : std::wstring();
    CoTaskMemFree(raw);
    if (FAILED(found) || version.empty()) return missing();

    int order = 0;
    if (FAILED(loader.compare_versions(version.c_str(), kMinimumRuntimeVersion, &order))) {
        return too_old(version);  // a version the loader cannot read is no usable runtime
    }
    if (order < 0) return too_old(version);
    return version;
}

}  // namespace quorel::shell::webview2
