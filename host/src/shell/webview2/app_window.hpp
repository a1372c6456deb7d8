#pragma once

#include <windows.h>
// after windows.h
#include <WebView2.h>
#include <wrl/client.h>

#include <optional>
#include <string>

#include "assets/asset_table.hpp"
#include "bridge/dispatcher.hpp"
#include "common/result.hpp"
#include "shell/webview2/webview2_loader.hpp"

namespace quorel::shell::webview2 {

// The one window, `main`: a Win32 window titled "Quorel", 800 x 600 logical pixels, hosting the
// web view. Everything the page may do is decided in page/; this class only carries the engine's
// events there and back: asset requests, web messages to the dispatcher, navigations, new
// windows and permission requests to the page policy.
class AppWindow {
  public:
    AppWindow(const LoaderApi& loader, bridge::Dispatcher& dispatcher, assets::AssetTable assets,
              std::wstring user_data_folder);
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    // Shows the window and starts the web view; failures later on end the message loop with
    // exit code 1 after being reported. An error here means nothing could be shown.
    std::optional<Error> open();

  private:
    static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT handle(HWND window, UINT message, WPARAM w, LPARAM l);
    HRESULT on_environment(HRESULT result, ICoreWebView2Environment* environment);
    HRESULT on_controller(HRESULT result, ICoreWebView2Controller* controller);
    void subscribe();
    void fail(const std::string& what, HRESULT result);
    void fit_web_view();

    const LoaderApi& loader_;
    bridge::Dispatcher& dispatcher_;
    assets::AssetTable assets_;
    std::wstring user_data_folder_;
    std::string policy_;
    HWND window_ = nullptr;
    bool page_loaded_ = false;
    int exit_code_ = 0;
    Microsoft::WRL::ComPtr<ICoreWebView2Environment> environment_;
    Microsoft::WRL::ComPtr<ICoreWebView2Controller> controller_;
    Microsoft::WRL::ComPtr<ICoreWebView2> web_view_;
};

}  // namespace quorel::shell::webview2
