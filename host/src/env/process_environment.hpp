#pragma once

#include <optional>
#include <string>

namespace quorel::env {

// The process environment, one implementation per platform.
std::optional<std::string> get_variable(const std::string& name);
void set_variable(const std::string& name, const std::string& value);

}  // namespace quorel::env
