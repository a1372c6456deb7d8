#include "page/bridge_script.hpp"

namespace quorel::page {
namespace {

// Calls made before the transport is up wait in a queue. Ids carry a per-document prefix so an
// answer meant for a previous document of the same window never settles a new call.
// Engines that place the script into every frame get nothing defined in sub-frames.
constexpr std::string_view kEntryPoint = R"js(
  if (window.top !== window) return;
  if (Object.prototype.hasOwnProperty.call(window, "__QUOREL_HOST__")) return;
  var pending = new Map();
  var queued = [];
  var send = null;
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
      if (send) send(call); else queued.push(call);
    });
  }

  Object.defineProperty(window, "__QUOREL_HOST__", {
    value: Object.freeze({ invoke: invoke }),
    writable: false, configurable: false, enumerable: false
  });

  (TRANSPORT)(settle, function (sender) {
    send = sender;
    queued.splice(0).forEach(send);
  });
)js";

}  // namespace

std::string bridge_entry_script(std::string_view transport, std::string_view prelude) {
    std::string body(kEntryPoint);
    const std::string marker = "(TRANSPORT)";
    std::string wrapped = "(";
    wrapped.append(transport);
    wrapped += ')';
    body.replace(body.find(marker), marker.size(), wrapped);
    // Inside one function so that neither a library nor the helpers leak into the page.
    std::string script = "(function () {\n";
    script += prelude;
    script += body;
    script += "\n})();\n";
    return script;
}

}  // namespace quorel::page
