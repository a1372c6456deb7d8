#pragma once

#include <QObject>
#include <QString>

#include "bridge/dispatcher.hpp"

namespace quorel::shell {

// The object the page's entry point talks to over the web channel. Calls arrive on the main
// thread; every call is answered exactly once through `settled`, carrying the caller's id.
class HostBridge : public QObject {
    Q_OBJECT
  public:
    HostBridge(bridge::Dispatcher& dispatcher, QObject* parent = nullptr);

  public Q_SLOTS:
    void invoke(const QString& id, const QString& command, const QString& args_json);

  Q_SIGNALS:
    void settled(const QString& id, bool ok, const QString& payload_json);

  private:
    bridge::Dispatcher& dispatcher_;
};

}  // namespace quorel::shell
