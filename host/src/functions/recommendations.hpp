#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorel::functions {

// Cuts the recommendations out of a model's text: each line (LF or CRLF ends) that, trimmed of
// Unicode white space, starts with "1." or "-", minus its leading run of digits, "-", "." and
// white space. Other lines are dropped.
std::vector<std::string> extract_recommendations(std::string_view model_text);

}  // namespace quorel::functions
