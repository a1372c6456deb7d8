#include "net/json_request.hpp"

#include "text/unicode_text.hpp"

namespace quorel::net {
namespace {

// A token with control characters could smuggle extra header lines into the request; such a
// value is no ID token, so it is not sent at all.
bool usable_token(const std::string& token) {
    if (token.empty()) return false;
    for (const unsigned char c : token) {
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

}  // namespace

Request json_request(std::string method, std::string url, std::string json_body,
                     const std::optional<std::string>& id_token) {
    Request request{std::move(method), std::move(url), {}, std::move(json_body)};
    request.headers.emplace_back("Content-Type", "application/json");
    if (id_token && usable_token(*id_token)) {
        request.headers.emplace_back("Authorization", "Bearer " + *id_token);
    }
    return request;
}

std::string body_text(const Response& response) { return text::sanitize_utf8(response.body); }

}  // namespace quorel::net
