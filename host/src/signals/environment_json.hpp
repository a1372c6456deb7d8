#pragma once

#include <nlohmann/json.hpp>

#include "signals/environment.hpp"

namespace quorel::signals {

// {"virtualMachine":{"likely":bool,"evidence":[...]},
//  "remoteSession":{"active":bool,"evidence":[...]},
//  "displays":{"count":int|null,"mirrored":bool|null},
//  "captureHiddenWindows":{"checked":bool,"windows":[{"pid":"…","name":"…","title":"…"}]}}
nlohmann::ordered_json to_json(const EnvironmentSignals& signals);

}  // namespace quorel::signals
