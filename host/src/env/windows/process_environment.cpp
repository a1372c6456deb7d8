#include "env/process_environment.hpp"

#include <stdlib.h>

namespace quorel::env {

std::optional<std::string> get_variable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

void set_variable(const std::string& name, const std::string& value) {
    _putenv_s(name.c_str(), value.c_str());
}

}  // namespace quorel::env
