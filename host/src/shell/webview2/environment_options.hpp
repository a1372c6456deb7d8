#pragma once

#include <windows.h>
// after windows.h
#include <WebView2.h>
#include <wrl/client.h>

#include <string>

namespace quorel::shell::webview2 {

// The environment's options: the start-up switches as browser arguments, and the app:// scheme
// registered as a secure scheme with a host, so the page keeps the origin it has on Linux. The
// SDK's own implementation needs MSVC's WRL, hence these few COM objects.
Microsoft::WRL::ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(
    const std::wstring& browser_arguments, const std::wstring& scheme, const std::wstring& origin);

}  // namespace quorel::shell::webview2
