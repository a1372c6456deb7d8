#pragma once

#include <windows.h>
// after windows.h
#include <WebView2.h>

namespace quorel::shell::webview2 {

// Saves the files the page hands over into the user's Downloads folder under the shared naming
// rule (page/download_target), without the engine's own download bar, and answers each one to
// the page with the `quorel-download` event. Anything not made by the page is cancelled.
// Runtimes too old for download events keep the engine's default behaviour.
void handle_downloads(ICoreWebView2* web_view);

}  // namespace quorel::shell::webview2
