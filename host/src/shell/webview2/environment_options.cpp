#include "shell/webview2/environment_options.hpp"

#include <atomic>
#include <cstring>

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

class SchemeRegistration final : public ICoreWebView2CustomSchemeRegistration {
  public:
    SchemeRegistration(std::wstring scheme, std::wstring origin)
        : scheme_(std::move(scheme)), origin_(std::move(origin)) {}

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

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) ||
            IsEqualIID(iid, IID_ICoreWebView2CustomSchemeRegistration)) {
            *out = static_cast<ICoreWebView2CustomSchemeRegistration*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

  private:
    ~SchemeRegistration() = default;
    std::wstring scheme_;
    std::wstring origin_;
    BOOL secure_ = TRUE;
    std::atomic<ULONG> references_{1};
};

class EnvironmentOptions final : public ICoreWebView2EnvironmentOptions,
                                 public ICoreWebView2EnvironmentOptions4 {
  public:
    EnvironmentOptions(std::wstring arguments, ComPtr<ICoreWebView2CustomSchemeRegistration> scheme)
        : arguments_(std::move(arguments)), scheme_(std::move(scheme)) {}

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

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions)) {
            *out = static_cast<ICoreWebView2EnvironmentOptions*>(this);
        } else if (IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions4)) {
            *out = static_cast<ICoreWebView2EnvironmentOptions4*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

  private:
    ~EnvironmentOptions() = default;
    std::wstring arguments_;
    ComPtr<ICoreWebView2CustomSchemeRegistration> scheme_;
    std::atomic<ULONG> references_{1};
};

}  // namespace

ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(
    const std::wstring& browser_arguments, const std::wstring& scheme, const std::wstring& origin) {
    ComPtr<ICoreWebView2CustomSchemeRegistration> registration;
    registration.Attach(new SchemeRegistration(scheme, origin));
    ComPtr<ICoreWebView2EnvironmentOptions> options;
    options.Attach(new EnvironmentOptions(browser_arguments, registration));
    return options;
}

}  // namespace quorel::shell::webview2
