#pragma once

#include <string>
#include <string_view>

namespace quorel::text {

// Returns the input with every ill-formed UTF-8 sequence replaced by U+FFFD (one replacement per
// maximal ill-formed subpart, as ICU and the web platform do).
std::string sanitize_utf8(std::string_view bytes);

// Converts UTF-16 to UTF-8; each unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view units);

// Full Unicode lower-casing (root locale): one-to-one mappings from a generated table, plus
// U+0130 -> "i" U+0307 and the final-sigma context rule. Same result on every platform.
// Ill-formed input bytes become U+FFFD first.
std::string to_lower_full(std::string_view utf8);

// Lower-cases A-Z only and leaves every other byte as it is: for protocol tokens (schemes, hosts,
// file extensions, HTML markup) that are compared case-insensitively in ASCII.
std::string lower_ascii(std::string_view text);

}  // namespace quorel::text
