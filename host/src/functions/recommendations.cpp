#include "functions/recommendations.hpp"

#include <cstddef>

namespace quorel::functions {
namespace {

// Length in bytes of the Unicode white-space character (White_Space property) starting at
// `pos`, or 0 when there is none. The text is valid UTF-8 (it came out of a JSON string).
std::size_t white_space_at(std::string_view s, std::size_t pos) {
    const auto byte = [&](std::size_t i) {
        return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u;
    };
    const unsigned b0 = byte(pos);
    if ((b0 >= 0x09 && b0 <= 0x0D) || b0 == 0x20) return 1;
    if (b0 == 0xC2) {
        const unsigned b1 = byte(pos + 1);
        return (b1 == 0x85 || b1 == 0xA0) ? 2 : 0;  // U+0085, U+00A0
    }
    if (b0 == 0xE1) {
        return (byte(pos + 1) == 0x9A && byte(pos + 2) == 0x80) ? 3 : 0;  // U+1680
    }
    if (b0 == 0xE2) {
        const unsigned b1 = byte(pos + 1), b2 = byte(pos + 2);
        if (b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF))
            return 3;                            // U+2000..U+200A, U+2028, U+2029, U+202F
        if (b1 == 0x81 && b2 == 0x9F) return 3;  // U+205F
        return 0;
    }
    if (b0 == 0xE3) {
        return (byte(pos + 1) == 0x80 && byte(pos + 2) == 0x80) ? 3 : 0;  // U+3000
    }
    return 0;
}

// Length of the white-space character that ends just before `end`, or 0.
std::size_t white_space_before(std::string_view s, std::size_t end) {
    for (std::size_t length = 1; length <= 3 && length <= end; ++length) {
        if (white_space_at(s, end - length) == length) return length;
    }
    return 0;
}

std::string_view trim(std::string_view s) {
    std::size_t begin = 0, end = s.size();
    while (begin < end) {
        const std::size_t n = white_space_at(s, begin);
        if (n == 0) break;
        begin += n;
    }
    while (end > begin) {
        const std::size_t n = white_space_before(s.substr(0, end), end);
        if (n == 0) break;
        end -= n;
    }
    return s.substr(begin, end - begin);
}

std::string_view strip_marker(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        const char c = s[pos];
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
            ++pos;
            continue;
        }
        const std::size_t n = white_space_at(s, pos);
        if (n == 0) break;
        pos += n;
    }
    return s.substr(pos);
}

}  // namespace

std::vector<std::string> extract_recommendations(std::string_view model_text) {
    std::vector<std::string> recommendations;
    std::size_t start = 0;
    while (start < model_text.size()) {
        std::size_t end = model_text.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? model_text.size() : end + 1;
        if (end == std::string_view::npos) end = model_text.size();
        std::string_view line = model_text.substr(start, end - start);
        if (end < model_text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = next;

        line = trim(line);
        if (line.starts_with("1.") || line.starts_with("-")) {
            recommendations.emplace_back(strip_marker(line));
        }
    }
    return recommendations;
}

}  // namespace quorel::functions
