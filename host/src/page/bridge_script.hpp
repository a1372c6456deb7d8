#pragma once

#include <string>
#include <string_view>

namespace quorel::page {

// The script each window places into the main frame of every page before the page's own
// scripts: it defines the frozen window.__QUOREL_HOST__ whose invoke(command, args, options)
// returns a Promise for the command's result. Sub-frames (such as the video call) never get it.
//
// `transport` is a JavaScript function expression `function (settle, ready) {...}` carrying calls
// to the host: it calls ready(send) once calls can go out, where send(call) delivers
// {id, command, args} (args: the argument record as JSON text, "" for none), and calls
// settle(id, ok, payloadJson) for each answer. `prelude` is placed before it (a library the
// transport needs); both stay inside the script's own function scope.
std::string bridge_entry_script(std::string_view transport, std::string_view prelude = {});

}  // namespace quorel::page
