#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "firestore/typed_value.hpp"
#include "net/http_client.hpp"

namespace quorel::firestore {

struct Config {
    std::string base_url;    // e.g. https://firestore.googleapis.com
    std::string project_id;  // e.g. quorel
};

using Field = std::pair<std::string, TypedValue>;

struct Written {};
// The request could not be completed; the client's description.
struct NotSent {
    std::string description;
};
// The service answered outside 200..299; its body as text, or "Unknown error".
struct Refused {
    std::string text;
};
using WriteOutcome = std::variant<Written, NotSent, Refused>;

// The address of `sessionJoins/{session_id}`. The ID is percent-encoded as one path segment, so
// an ID can never reach another document or add query parameters; page-made IDs (letters and
// digits) are unchanged by it.
std::string session_document_url(const Config& config, std::string_view session_id);

// The PATCH that writes `fields` (in order; the mask follows the same order) into the session
// document, with a bearer credential when `id_token` is given and not empty.
net::Request session_write_request(const Config& config, std::string_view session_id,
                                   const std::vector<Field>& fields,
                                   const std::optional<std::string>& id_token);

// Sends the write with a client of its own and judges the answer.
WriteOutcome write_session_fields(const net::ClientFactory& make_client, const Config& config,
                                  std::string_view session_id, const std::vector<Field>& fields,
                                  const std::optional<std::string>& id_token);

}  // namespace quorel::firestore
