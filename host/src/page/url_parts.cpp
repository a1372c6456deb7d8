#include "page/url_parts.hpp"

#include <algorithm>
#include <cctype>

#include "text/unicode_text.hpp"

namespace quorel::page {
namespace {

using text::lower_ascii;

bool valid_scheme(std::string_view scheme) {
    if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme.front()))) return false;
    return std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

}  // namespace

std::optional<UrlParts> parse_url(std::string_view url) {
    const size_t colon = url.find("://");
    if (colon == std::string_view::npos || !valid_scheme(url.substr(0, colon))) return std::nullopt;
    UrlParts out;
    out.scheme = lower_ascii(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 3);
    const size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    if (end != std::string_view::npos && rest[end] == '/') {
        out.path = std::string(rest.substr(end, rest.find_first_of("?#", end) - end));
    }
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {  // IPv6 literal
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        out.host = lower_ascii(authority.substr(0, close + 1));
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
        }
    } else {
        const size_t port_colon = authority.rfind(':');
        out.host = lower_ascii(authority.substr(0, port_colon));
        if (port_colon != std::string_view::npos) port = authority.substr(port_colon + 1);
    }
    if (!port.empty()) {
        if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c));
            })) {
            return std::nullopt;
        }
        out.port = std::stoi(std::string(port));
        if (out.port > 65535) return std::nullopt;
    }
    return out;
}

bool same_origin(const UrlParts& a, const UrlParts& b) {
    return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

}  // namespace quorel::page
