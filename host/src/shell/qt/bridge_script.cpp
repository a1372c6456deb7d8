#include "shell/qt/bridge_script.hpp"

#include <QFile>
#include <string_view>

namespace quorel::shell {
namespace {

// Calls made before the channel is up wait in a queue. Ids carry a per-document prefix so an
// answer meant for a previous document of the same window never settles a new call.
constexpr std::string_view kEntryPoint = R"js(
  if (Object.prototype.hasOwnProperty.call(window, "__QUOREL_HOST__")) return;
  var pending = new Map();
  var queued = [];
  var host = null;
  var prefix = Math.random().toString(36).slice(2) + ":";
  var counter = 0;

  function settle(id, ok, payloadJson) {
    var call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    var value;
    try { value = JSON.parse(payloadJson); } catch (e) { value = payloadJson; }
    (ok ? call.resolve : call.reject)(value);
  }

  function send(call) { host.invoke(call.id, call.command, call.args); }

  function invoke(command, args, options) {
    return new Promise(function (resolve, reject) {
      if (typeof command !== "string") {
        reject("invoke: the command name must be text");
        return;
      }
      var argsJson;
      try {
        argsJson = args === undefined ? "" : JSON.stringify(args);
      } catch (e) {
        reject("invalid arguments for command \"" + command + "\": " + String(e && e.message || e));
        return;
      }
      var call = { id: prefix + (++counter), command: command, args: argsJson === undefined ? "" : argsJson };
      pending.set(call.id, { resolve: resolve, reject: reject });
      if (host) send(call); else queued.push(call);
    });
  }

  Object.defineProperty(window, "__QUOREL_HOST__", {
    value: Object.freeze({ invoke: invoke }),
    writable: false, configurable: false, enumerable: false
  });

  function connect() {
    new QWebChannel(qt.webChannelTransport, function (channel) {
      host = channel.objects.host;
      host.settled.connect(settle);
      queued.splice(0).forEach(send);
    });
  }
  if (window.qt && window.qt.webChannelTransport) {
    connect();
  } else {
    // The transport can arrive just after document creation.
    var tries = 0;
    var timer = setInterval(function () {
      if (window.qt && window.qt.webChannelTransport) { clearInterval(timer); connect(); }
      else if (++tries > 500) { clearInterval(timer); }
    }, 10);
  }
)js";

QString channel_library() {
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

QWebEngineScript bridge_script() {
    // Inside one function so that neither the channel library nor the helpers leak into the page.
    const QString source =
        QStringLiteral("(function () {\n") + channel_library() +
        QString::fromUtf8(kEntryPoint.data(), static_cast<qsizetype>(kEntryPoint.size())) +
        QStringLiteral("\n})();\n");
    QWebEngineScript script;
    script.setName(QStringLiteral("quorel-host-entry-point"));
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

}  // namespace quorel::shell
