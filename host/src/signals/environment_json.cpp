#include "signals/environment_json.hpp"

namespace quorel::signals {
namespace {

using Json = nlohmann::ordered_json;

template <class T>
Json or_null(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

}  // namespace

nlohmann::ordered_json to_json(const EnvironmentSignals& signals) {
    Json windows = Json::array();
    for (const HiddenWindow& window : signals.capture_hidden_windows.windows) {
        windows.push_back(
            Json{{"pid", window.pid}, {"name", window.name}, {"title", window.title}});
    }
    return Json{
        {"virtualMachine", Json{{"likely", signals.virtual_machine.likely},
                                {"evidence", signals.virtual_machine.evidence}}},
        {"remoteSession", Json{{"active", signals.remote_session.active},
                               {"evidence", signals.remote_session.evidence}}},
        {"displays", Json{{"count", or_null(signals.displays.count)},
                          {"mirrored", or_null(signals.displays.mirrored)}}},
        {"captureHiddenWindows",
         Json{{"checked", signals.capture_hidden_windows.checked}, {"windows", windows}}},
    };
}

}  // namespace quorel::signals
