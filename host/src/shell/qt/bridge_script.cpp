#include "shell/qt/bridge_script.hpp"

#include <QFile>

#include "page/bridge_script.hpp"

namespace quorel::shell {
namespace {

// The entry script's transport over Qt's web channel: the host object's invoke slot out, its
// settled signal back. The channel's transport object can arrive just after document creation.
constexpr std::string_view kWebChannelTransport = R"js(function (settle, ready) {
    function connect() {
      new QWebChannel(qt.webChannelTransport, function (channel) {
        var host = channel.objects.host;
        host.settled.connect(settle);
        ready(function (call) { host.invoke(call.id, call.command, call.args); });
      });
    }
    if (window.qt && window.qt.webChannelTransport) {
      connect();
    } else {
      var tries = 0;
      var timer = setInterval(function () {
        if (window.qt && window.qt.webChannelTransport) { clearInterval(timer); connect(); }
        else if (++tries > 500) { clearInterval(timer); }
      }, 10);
    }
  })js";

std::string channel_library() {
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

}  // namespace

QWebEngineScript bridge_script() {
    QWebEngineScript script;
    script.setName(QStringLiteral("quorel-host-entry-point"));
    script.setSourceCode(
        QString::fromStdString(page::bridge_entry_script(kWebChannelTransport, channel_library())));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

}  // namespace quorel::shell
