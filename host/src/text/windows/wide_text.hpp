#pragma once

#include <string>
#include <string_view>

namespace quorel::text {

// UTF-8 <-> UTF-16 for Windows calls; ill-formed input becomes U+FFFD.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace quorel::text
