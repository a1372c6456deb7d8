#pragma once

#include <string>
#include <vector>

namespace quorel::testing {

// `text` compressed with the codec this platform's build embeds the page with.
std::vector<unsigned char> compress_asset(const std::string& text);

}  // namespace quorel::testing
