#pragma once

#include <QObject>

namespace quorel::shell {

// SIGTERM, SIGINT and SIGHUP end the event loop the way closing the window does, so the profile
// is written out and the engine's helper processes stop with the host.
void quit_on_termination_signals(QObject* parent);

}  // namespace quorel::shell
