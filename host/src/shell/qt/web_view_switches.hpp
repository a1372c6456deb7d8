#pragma once

namespace quorel::shell {

// Appends the web view's start switches (page/web_view_switches.hpp) to whatever
// QTWEBENGINE_CHROMIUM_FLAGS already holds; must run before the QApplication exists.
void apply_web_view_switches();

}  // namespace quorel::shell
