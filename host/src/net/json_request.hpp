#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "net/http_client.hpp"

namespace quorel::net {

// A request with a JSON body (content type application/json). A non-empty `id_token` adds
// `Authorization: Bearer <token>`; without one no credential header is sent.
Request json_request(std::string method, std::string url, std::string json_body,
                     const std::optional<std::string>& id_token);

// The body as text: ill-formed UTF-8 is replaced, so any byte sequence can be passed on inside
// an error text. Empty when the body could not be read (see `Response::body_readable`).
std::string body_text(const Response& response);

}  // namespace quorel::net
