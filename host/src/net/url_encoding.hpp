#pragma once

#include <string>
#include <string_view>

namespace quorel::net {

// Percent-encodes every byte except ASCII letters, digits, "-", "_" and "~". "." is encoded too,
// so that "." and ".." can never act as path steps.
std::string percent_encode(std::string_view text);

}  // namespace quorel::net
