#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <utility>

namespace quorel::shell::webview2 {

// IUnknown for our own COM objects: QueryInterface answers IUnknown and each of Interfaces (by the
// IIDs given, in the same order; mingw has no __uuidof for the SDK's interfaces), the count is
// atomic, and the last Release deletes the object. Objects start with one reference, which the
// creator takes over (adopt, below).
template <class... Interfaces>
class ComObject : public Interfaces... {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) final {
        if (out == nullptr) return E_POINTER;
        const std::array<void*, sizeof...(Interfaces)> as{static_cast<Interfaces*>(this)...};
        *out = IsEqualIID(iid, IID_IUnknown) ? as[0] : nullptr;
        for (std::size_t i = 0; *out == nullptr && i < as.size(); ++i) {
            if (IsEqualIID(iid, iids_[i])) *out = as[i];
        }
        if (*out == nullptr) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() final { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() final {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

  protected:
    explicit ComObject(const std::array<IID, sizeof...(Interfaces)>& iids) : iids_(iids) {}
    virtual ~ComObject() = default;

  private:
    const std::array<IID, sizeof...(Interfaces)> iids_;
    std::atomic<ULONG> references_{1};
};

// A ComPtr that takes over a reference the caller already holds (a new object, a reference a
// call handed out). Not ComPtr::Attach: mingw-w64's adds a reference of its own (WRL's does not),
// so what it is given is never freed.
template <class T>
Microsoft::WRL::ComPtr<T> adopt(T* owned) {
    Microsoft::WRL::ComPtr<T> out(owned);
    if (owned != nullptr) owned->Release();
    return out;
}

template <class Interface, class Signature = decltype(&Interface::Invoke)>
class Handler;

// A WebView2 callback interface (one Invoke method) answered by a function; the engine calls it
// on the UI thread.
template <class Interface, class... Args>
class Handler<Interface, HRESULT (Interface::*)(Args...)> final : public ComObject<Interface> {
  public:
    Handler(const IID& iid, std::function<HRESULT(Args...)> invoke)
        : ComObject<Interface>({iid}), invoke_(std::move(invoke)) {}

    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return invoke_(args...); }

  private:
    ~Handler() override = default;
    std::function<HRESULT(Args...)> invoke_;
};

// make_handler<ICoreWebView2XEventHandler>(IID_ICoreWebView2XEventHandler, lambda)
template <class Interface, class F>
Microsoft::WRL::ComPtr<Interface> make_handler(const IID& iid, F&& invoke) {
    return adopt<Interface>(new Handler<Interface>(iid, std::forward<F>(invoke)));
}

}  // namespace quorel::shell::webview2
