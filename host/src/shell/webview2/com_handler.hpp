#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <atomic>
#include <functional>
#include <utility>

namespace quorel::shell::webview2 {

template <class Interface, class Signature = decltype(&Interface::Invoke)>
class Handler;

// A WebView2 callback interface (one Invoke method) answered by a function. Reference-counted as
// COM wants; the engine calls it on the UI thread.
template <class Interface, class... Args>
class Handler<Interface, HRESULT (Interface::*)(Args...)> final : public Interface {
  public:
    Handler(const IID& iid, std::function<HRESULT(Args...)> invoke)
        : iid_(iid), invoke_(std::move(invoke)) {}

    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return invoke_(args...); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, iid_)) {
            *out = static_cast<Interface*>(this);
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
    ~Handler() = default;
    const IID iid_;
    std::function<HRESULT(Args...)> invoke_;
    std::atomic<ULONG> references_{1};
};

// make_handler<ICoreWebView2XEventHandler>(IID_ICoreWebView2XEventHandler, lambda)
template <class Interface, class F>
Microsoft::WRL::ComPtr<Interface> make_handler(const IID& iid, F&& invoke) {
    Microsoft::WRL::ComPtr<Interface> out;
    out.Attach(new Handler<Interface>(iid, std::forward<F>(invoke)));
    return out;
}

}  // namespace quorel::shell::webview2
