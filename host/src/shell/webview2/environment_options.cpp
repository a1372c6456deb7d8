#include "shell/webview2/environment_options.hpp"

#include <cstring>

#include "shell/webview2/com_handler.hpp"
#include "shell/webview2/runtime_check.hpp"

namespace quorel::shell::webview2 {
namespace {

using Microsoft::WRL::ComPtr;

// A copy the caller frees with CoTaskMemFree, as COM getters hand out text.
HRESULT copy_out(const std::wstring& text, LPWSTR* out) {
    if (out == nullptr) return E_POINTER;
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (*out == nullptr) return E_OUTOFMEMORY;
    std::memcpy(*out, text.c_str(), bytes);
    return S_OK;
}

class SchemeRegistration final : public ComObject<ICoreWebView2CustomSchemeRegistration> {
  public:
    SchemeRegistration(std::wstring scheme, std::wstring origin)
        : ComObject({IID_ICoreWebView2CustomSchemeRegistration}),
          scheme_(std::move(scheme)),
          origin_(std::move(origin)) {}

    HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* out) override {
        return copy_out(scheme_, out);
    }
    HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* out) override {
        *out = secure_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL value) override {
        secure_ = value;
        return S_OK;
    }
    // Only the page's own origin may request app:// addresses.
    HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* count, LPWSTR** origins) override {
        *origins = static_cast<LPWSTR*>(CoTaskMemAlloc(sizeof(LPWSTR)));
        if (*origins == nullptr) return E_OUTOFMEMORY;
        *count = 1;
        return copy_out(origin_, &(*origins)[0]);
    }
    HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32, LPCWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* out) override {
        *out = TRUE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL) override { return E_NOTIMPL; }

  private:
    ~SchemeRegistration() override = default;
    std::wstring scheme_;
    std::wstring origin_;
    BOOL secure_ = TRUE;
};

class EnvironmentOptions final
    : public ComObject<ICoreWebView2EnvironmentOptions, ICoreWebView2EnvironmentOptions4> {
  public:
    EnvironmentOptions(std::wstring arguments, ComPtr<ICoreWebView2CustomSchemeRegistration> scheme)
        : ComObject({IID_ICoreWebView2EnvironmentOptions, IID_ICoreWebView2EnvironmentOptions4}),
          arguments_(std::move(arguments)),
          scheme_(std::move(scheme)) {}

    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* out) override {
        return copy_out(arguments_, out);
    }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
        arguments_ = value != nullptr ? value : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* out) override { return copy_out(L"", out); }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* out) override {
        // The oldest runtime the window works with, as the start-up check demands.
        return copy_out(kMinimumRuntimeVersion, out);
    }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* out) override {
        *out = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override {
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(
        UINT32* count, ICoreWebView2CustomSchemeRegistration*** out) override {
        *out = static_cast<ICoreWebView2CustomSchemeRegistration**>(
            CoTaskMemAlloc(sizeof(ICoreWebView2CustomSchemeRegistration*)));
        if (*out == nullptr) return E_OUTOFMEMORY;
        scheme_.CopyTo(&(*out)[0]);
        *count = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE
    SetCustomSchemeRegistrations(UINT32, ICoreWebView2CustomSchemeRegistration**) override {
        return E_NOTIMPL;
    }

  private:
    ~EnvironmentOptions() override = default;
    std::wstring arguments_;
    ComPtr<ICoreWebView2CustomSchemeRegistration> scheme_;
};

}  // namespace

ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(
    const std::wstring& browser_arguments, const std::wstring& scheme, const std::wstring& origin) {
    return adopt<ICoreWebView2EnvironmentOptions>(new EnvironmentOptions(
        browser_arguments,
        adopt<ICoreWebView2CustomSchemeRegistration>(new SchemeRegistration(scheme, origin))));
}

}  // namespace quorel::shell::webview2
