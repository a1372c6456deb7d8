#pragma once

#include <string_view>

namespace quorel::shell {

// The web view's start switches: three engine features off, and media may play without a
// user gesture (the video call). Appended to whatever QTWEBENGINE_CHROMIUM_FLAGS already holds;
// must run before the QApplication exists.
inline constexpr std::string_view kWebViewSwitches =
    "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
    "--autoplay-policy=no-user-gesture-required";

void apply_web_view_switches();

}  // namespace quorel::shell
