// The WebView2 Runtime check before the window opens, fed stand-ins for the loader's entry points
// (the real loader finds no runtime under Wine; scripts/test.d checks that path end to end).

#include <gtest/gtest.h>

#include <string>

#include "shell/webview2/runtime_check.hpp"

namespace quorel::shell::webview2 {
namespace {

// What the stand-in loader reports; one test at a time sets it.
struct Installed {
    HRESULT result = S_OK;
    const wchar_t* version = nullptr;  // nullptr: no string handed back
    HRESULT compare_result = S_OK;
};
Installed g_installed;

HRESULT STDAPICALLTYPE fake_version(PCWSTR folder, LPWSTR* out) {
    EXPECT_EQ(folder, nullptr);  // the installed runtime, not a fixed-version folder
    *out = nullptr;
    if (g_installed.version != nullptr) {
        const size_t bytes = (wcslen(g_installed.version) + 1) * sizeof(wchar_t);
        *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
        memcpy(*out, g_installed.version, bytes);
    }
    return g_installed.result;
}

// Numeric, part by part, as the real loader compares.
HRESULT STDAPICALLTYPE fake_compare(PCWSTR a, PCWSTR b, int* order) {
    if (FAILED(g_installed.compare_result)) return g_installed.compare_result;
    unsigned pa[4] = {}, pb[4] = {};
    swscanf(a, L"%u.%u.%u.%u", &pa[0], &pa[1], &pa[2], &pa[3]);
    swscanf(b, L"%u.%u.%u.%u", &pb[0], &pb[1], &pb[2], &pb[3]);
    *order = 0;
    for (int i = 0; i < 4 && *order == 0; ++i) *order = pa[i] < pb[i] ? -1 : pa[i] > pb[i] ? 1 : 0;
    return S_OK;
}

LoaderApi fake_loader() {
    LoaderApi api;
    api.get_available_version = fake_version;
    api.compare_versions = fake_compare;
    return api;
}

TEST(WebView2RuntimeCheck, MissingOrTooOldRuntimeNamesItAndWhereToGetIt) {
    const struct {
        const char* what;
        Installed installed;
        const char* expected;  // text the message must contain
    } refused[] = {
        {"not installed", {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), nullptr}, "not installed"},
        {"success without a version", {S_OK, nullptr}, "not installed"},
        {"empty version", {S_OK, L""}, "not installed"},
        {"error with a version", {E_FAIL, L"120.0.2210.91"}, "not installed"},
        {"too old", {S_OK, L"109.0.1518.78"}, "this computer has version 109.0.1518.78"},
        {"older build of the same major", {S_OK, L"110.0.1587.39"}, "110.0.1587.39"},
        {"unreadable version", {S_OK, L"banana", E_INVALIDARG}, "this computer has version banana"},
    };
    for (const auto& c : refused) {
        g_installed = c.installed;
        const Result<std::wstring> result = check_runtime(fake_loader());
        ASSERT_FALSE(result.ok()) << c.what;
        const std::string& text = result.error().message;
        EXPECT_NE(text.find("WebView2 Runtime"), std::string::npos) << c.what << ": " << text;
        EXPECT_NE(text.find(kRuntimeDownloadPage), std::string::npos) << c.what << ": " << text;
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.what << ": " << text;
    }
}

TEST(WebView2RuntimeCheck, AcceptsTheMinimumAndNewer) {
    for (const wchar_t* version :
         {L"110.0.1587.40", L"110.0.1587.41", L"143.0.3650.80", L"144.0.3719.11 beta"}) {
        g_installed = {S_OK, version};
        const Result<std::wstring> result = check_runtime(fake_loader());
        ASSERT_TRUE(result.ok()) << result.error().message;
        EXPECT_EQ(result.value(), version);
    }
}

}  // namespace
}  // namespace quorel::shell::webview2
