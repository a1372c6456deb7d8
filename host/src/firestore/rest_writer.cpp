#include "firestore/rest_writer.hpp"

#include "net/json_request.hpp"
#include "net/url_encoding.hpp"

namespace quorel::firestore {

std::string session_document_url(const Config& config, std::string_view session_id) {
    return config.base_url + "/v1/projects/" + net::percent_encode(config.project_id) +
           "/databases/(default)/documents/sessionJoins/" + net::percent_encode(session_id);
}

net::Request session_write_request(const Config& config, std::string_view session_id,
                                   const std::vector<Field>& fields,
                                   const std::optional<std::string>& id_token) {
    std::string url = session_document_url(config, session_id);
    TypedValue members = TypedValue::object();
    char separator = '?';
    for (const auto& [name, value] : fields) {
        url += separator;
        url += "updateMask.fieldPaths=" + net::percent_encode(name);
        separator = '&';
        members[name] = value;
    }
    TypedValue body = TypedValue::object();
    body["fields"] = std::move(members);
    // Texts are valid UTF-8 on every path in; should a stray byte slip through, it is replaced
    // rather than failing the write.
    std::string json = body.dump(-1, ' ', false, TypedValue::error_handler_t::replace);
    return net::json_request("PATCH", std::move(url), std::move(json), id_token);
}

WriteOutcome write_session_fields(const net::ClientFactory& make_client, const Config& config,
                                  std::string_view session_id, const std::vector<Field>& fields,
                                  const std::optional<std::string>& id_token) {
    const auto client = make_client();
    const net::Outcome outcome =
        client->send(session_write_request(config, session_id, fields, id_token));
    if (const auto* not_sent = std::get_if<net::NotSent>(&outcome)) {
        return NotSent{not_sent->description};
    }
    const auto& response = std::get<net::Response>(outcome);
    if (response.is_success()) return Written{};
    if (!response.body_readable()) return Refused{"Unknown error"};
    return Refused{net::body_text(response)};
}

}  // namespace quorel::firestore
