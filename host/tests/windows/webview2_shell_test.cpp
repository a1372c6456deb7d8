// The Windows window's own pieces that run without a WebView2 Runtime (none runs under Wine): the
// environment options the loader reads, the callback objects, where the profile goes, and the
// runner that brings command results back to the UI thread.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "page/app_origin.hpp"
#include "page/web_view_switches.hpp"
#include "shell/webview2/com_handler.hpp"
#include "shell/webview2/engine_text.hpp"
#include "shell/webview2/environment_options.hpp"
#include "shell/webview2/runtime_check.hpp"
#include "shell/webview2/thread_runner.hpp"
#include "shell/webview2/user_data_folder.hpp"
#include "text/windows/wide_text.hpp"

namespace quorel::shell::webview2 {
namespace {

using Microsoft::WRL::ComPtr;

// ComPtr::As needs __uuidof, which mingw lacks for the SDK's interfaces.
template <class T>
HRESULT query(IUnknown* from, const IID& iid, ComPtr<T>& out) {
    return from->QueryInterface(iid, reinterpret_cast<void**>(out.ReleaseAndGetAddressOf()));
}

TEST(WebView2Options, CarryTheSwitchesAndTheAppScheme) {
    const std::wstring origin = L"app://quorel";
    ComPtr<ICoreWebView2EnvironmentOptions> options = make_environment_options(
        text::widen(page::kWebViewSwitches), text::widen(page::kScheme), origin);
    LPWSTR value = nullptr;
    ASSERT_EQ(options->get_AdditionalBrowserArguments(&value), S_OK);
    EXPECT_EQ(take_wide(value),
              L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
              L"--autoplay-policy=no-user-gesture-required");
    ASSERT_EQ(options->get_TargetCompatibleBrowserVersion(&value), S_OK);
    EXPECT_EQ(take_wide(value), kMinimumRuntimeVersion);

    ComPtr<ICoreWebView2EnvironmentOptions4> schemes;
    ASSERT_EQ(query(options.Get(), IID_ICoreWebView2EnvironmentOptions4, schemes), S_OK);
    ComPtr<ICoreWebView2EnvironmentOptions> back;  // and back to the first interface
    ASSERT_EQ(query(schemes.Get(), IID_ICoreWebView2EnvironmentOptions, back), S_OK);
    EXPECT_EQ(back.Get(), options.Get());
    ComPtr<ICoreWebView2EnvironmentOptions2> unsupported;
    EXPECT_EQ(query(options.Get(), IID_ICoreWebView2EnvironmentOptions2, unsupported),
              E_NOINTERFACE);

    UINT32 count = 0;
    ICoreWebView2CustomSchemeRegistration** list = nullptr;
    ASSERT_EQ(schemes->GetCustomSchemeRegistrations(&count, &list), S_OK);
    ASSERT_EQ(count, 1u);
    const ComPtr<ICoreWebView2CustomSchemeRegistration> scheme = adopt(list[0]);
    CoTaskMemFree(list);
    ASSERT_EQ(scheme->get_SchemeName(&value), S_OK);
    EXPECT_EQ(take_wide(value), L"app");
    BOOL flag = FALSE;
    scheme->get_TreatAsSecure(&flag);
    EXPECT_TRUE(flag) << "a secure context (camera, crypto.subtle)";
    scheme->get_HasAuthorityComponent(&flag);
    EXPECT_TRUE(flag) << "app://quorel/ has a host";
    LPWSTR* origins = nullptr;
    ASSERT_EQ(scheme->GetAllowedOrigins(&count, &origins), S_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(take_wide(origins[0]), origin);
    CoTaskMemFree(origins);
}

// What the engine hands out on a failed call is null: the empty text, not a crash.
TEST(WebView2EngineText, TakenAsUtf8OrAsItIs) {
    const auto engine_copy = [](const std::wstring& text) {
        const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
        std::memcpy(copy, text.c_str(), bytes);
        return copy;
    };
    EXPECT_EQ(take(engine_copy(L"caf\u00e9 \U0001F600")), "caf\xc3\xa9 \xf0\x9f\x98\x80");
    EXPECT_EQ(take_wide(engine_copy(L"C:\\Users\\\u00e9")), L"C:\\Users\\\u00e9");
    EXPECT_EQ(take(nullptr), "");
    EXPECT_EQ(take_wide(nullptr), L"");
}

TEST(WebView2Handler, InvokesTheFunctionAndAnswersItsInterface) {
    int calls = 0;
    HRESULT seen = S_OK;
    auto handler = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
        [&](HRESULT result, ICoreWebView2Environment*) {
            ++calls;
            seen = result;
            return S_OK;
        });
    EXPECT_EQ(handler->Invoke(E_ACCESSDENIED, nullptr), S_OK);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, E_ACCESSDENIED);
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(query(handler.Get(), IID_IUnknown, unknown), S_OK);
    ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> other;
    EXPECT_EQ(
        query(handler.Get(), IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, other),
        E_NOINTERFACE);
}

TEST(WebView2ComObjects, CountReferencesAndTheLastReleaseFreesThem) {
    const auto captured = std::make_shared<int>(0);
    ICoreWebView2NavigationCompletedEventHandler* handler =
        make_handler<ICoreWebView2NavigationCompletedEventHandler>(
            IID_ICoreWebView2NavigationCompletedEventHandler,
            [captured](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) { return S_OK; })
            .Detach();
    ASSERT_EQ(captured.use_count(), 2);
    EXPECT_EQ(handler->AddRef(), 2u);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(handler->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(unknown->Release(), 2u);
    EXPECT_EQ(handler->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(handler->Release(), 1u);
    EXPECT_EQ(captured.use_count(), 2) << "freed while still referenced";
    EXPECT_EQ(handler->Release(), 0u);
    EXPECT_EQ(captured.use_count(), 1) << "the last Release frees the handler and its function";

    // The options are the caller's alone, and they hold the scheme registration's last reference.
    ICoreWebView2EnvironmentOptions* options =
        make_environment_options(L"", L"app", L"app://quorel").Detach();
    ComPtr<ICoreWebView2EnvironmentOptions4> schemes;
    ASSERT_EQ(query(options, IID_ICoreWebView2EnvironmentOptions4, schemes), S_OK);
    UINT32 count = 0;
    ICoreWebView2CustomSchemeRegistration** list = nullptr;
    ASSERT_EQ(schemes->GetCustomSchemeRegistrations(&count, &list), S_OK);
    ICoreWebView2CustomSchemeRegistration* scheme = list[0];
    CoTaskMemFree(list);
    schemes.Reset();
    EXPECT_EQ(options->Release(), 0u);
    EXPECT_EQ(scheme->Release(), 0u);
}

TEST(WebView2UserData, ProfileOptionOrLocalAppData) {
    namespace fs = std::filesystem;
    const fs::path scratch = fs::temp_directory_path() / "quorel-profile-test";
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const fs::path before = fs::current_path();
    fs::current_path(scratch);
    const Result<std::wstring> relative = user_data_folder(std::string("party one"));
    fs::current_path(before);
    ASSERT_TRUE(relative.ok()) << relative.error().message;
    EXPECT_EQ(fs::path(relative.value()), scratch / "party one");
    EXPECT_TRUE(fs::is_directory(relative.value()));

    const Result<std::wstring> fallback = user_data_folder(std::nullopt);
    ASSERT_TRUE(fallback.ok()) << fallback.error().message;
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(fs::path(fallback.value()), fs::path(local) / "Quorel" / "WebView2");
    EXPECT_TRUE(fs::is_directory(fallback.value()));
    fs::remove_all(scratch);
}

TEST(WebView2Runner, ResultsComeBackOnTheUiThread) {
    ThreadRunner runner;
    const std::thread::id ui = std::this_thread::get_id();
    std::thread::id worker;
    std::thread::id delivered_on;
    bridge::Outcome got = Error{"not delivered"};
    runner.run(
        [&worker]() -> bridge::Outcome {
            worker = std::this_thread::get_id();
            return bridge::Json(42);
        },
        [&](bridge::Outcome outcome) {
            delivered_on = std::this_thread::get_id();
            got = std::move(outcome);
        });
    const ULONGLONG deadline = GetTickCount64() + 30000;
    MSG message{};
    while (!got.ok() && GetTickCount64() < deadline) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(5);
    }
    ASSERT_TRUE(got.ok()) << got.error().message;
    EXPECT_EQ(got.value(), bridge::Json(42));
    EXPECT_NE(worker, ui);
    EXPECT_EQ(delivered_on, ui);
    EXPECT_FALSE(runner.busy());
}

}  // namespace
}  // namespace quorel::shell::webview2
