#pragma once

#include <QWebEngineScript>

namespace quorel::shell {

// The host entry script (page/bridge_script.hpp) over the web channel, placed into the main
// frame of every page at document creation; sub-frames never get it.
QWebEngineScript bridge_script();

}  // namespace quorel::shell
