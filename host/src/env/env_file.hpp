#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorel::env {

using Variable = std::pair<std::string, std::string>;

// Parses environment-file text: KEY=VALUE lines, optional "export " prefix, blank lines and
// "#" comments; values unquoted (trimmed, " #" starts a comment), 'single-quoted' (literal) or
// "double-quoted" (escapes \n \r \t \" \\ \$, may span lines); $NAME and ${NAME} expand in
// unquoted and double-quoted values from earlier lines, then from `lookup`.
// The whole file is rejected (nullopt) at the first malformed line.
std::optional<std::vector<Variable>> parse_env_file(
    std::string_view text,
    const std::function<std::optional<std::string>(const std::string&)>& lookup);

// Loads the file into the process environment; variables already set are kept. A missing,
// unreadable or malformed file changes nothing and reports nothing.
void load_env_file(const std::string& path);

}  // namespace quorel::env
