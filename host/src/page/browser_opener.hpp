#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace quorel::page {

// The environment variable that names a program to hand addresses to instead of the system
// browser (tests observe what the window opens through it; a user may prefer another browser).
inline constexpr std::string_view kBrowserVariable = "QUOREL_BROWSER";

// Starts the system browser (or the program kBrowserVariable names) on `url` and does not wait
// for it. The policy hands only https addresses here. An error says why nothing was started.
std::optional<Error> open_in_browser(std::string_view url);

}  // namespace quorel::page
