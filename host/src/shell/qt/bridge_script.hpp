#pragma once

#include <QWebEngineScript>

namespace quorel::shell {

// The script placed into the main frame of every page before the page's own scripts: it
// defines the frozen window.__QUOREL_HOST__ whose invoke(command, args, options) returns a
// Promise for the command's result. Sub-frames (such as the video call) never get it.
QWebEngineScript bridge_script();

}  // namespace quorel::shell
