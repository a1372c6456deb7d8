#include "shell/qt/host_bridge.hpp"

#include <QPointer>

namespace quorel::shell {

HostBridge::HostBridge(bridge::Dispatcher& dispatcher, QObject* parent)
    : QObject(parent), dispatcher_(dispatcher) {}

void HostBridge::invoke(const QString& id, const QString& command, const QString& args_json) {
    const std::string name = command.toStdString();
    const std::string args = args_json.toStdString();
    QPointer<HostBridge> self(this);
    dispatcher_.dispatch_text(name, args, [self, id](const bridge::Reply& reply) {
        if (!self) return;  // the window went away while a background command ran
        Q_EMIT self->settled(id, reply.ok, QString::fromStdString(reply.payload_json));
    });
}

}  // namespace quorel::shell
