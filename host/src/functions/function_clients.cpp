#include "functions/function_clients.hpp"

#include <nlohmann/json.hpp>

#include "functions/recommendations.hpp"
#include "net/json_request.hpp"
#include "process/process_json.hpp"
#include "text/unicode_text.hpp"

namespace quorel::functions {
namespace {

using Json = nlohmann::ordered_json;

net::Outcome post(const net::ClientFactory& make_client, const Config& config, const char* path,
                  const Json& body, const std::optional<std::string>& id_token) {
    const auto client = make_client();
    // A stray ill-formed byte in a text is replaced rather than failing the call.
    std::string json = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    return client->send(
        net::json_request("POST", config.base_url + path, std::move(json), id_token));
}

// Parses the whole answer as JSON; an unreadable body fails like malformed JSON, with the
// client's description of why it could not be read.
Result<Json> parse_body(const net::Response& response) {
    if (!response.body_readable()) return Error{*response.body_error};
    try {
        return Json::parse(response.body);
    } catch (const Json::exception& e) {
        // The parser quotes the bytes it stopped at, which need not be valid UTF-8.
        return Error{text::sanitize_utf8(e.what())};
    }
}

// Status outside 200..299: the body as text, or "Unknown error" when it cannot be read.
std::string error_body_text(const net::Response& response) {
    return response.body_readable() ? net::body_text(response) : "Unknown error";
}

const Json* first_element(const Json* json) {
    if (!json || !json->is_array() || json->empty()) return nullptr;
    return &json->front();
}

const Json* member(const Json* json, const char* name) {
    if (!json || !json->is_object()) return nullptr;
    const auto it = json->find(name);
    return it == json->end() ? nullptr : &*it;
}

}  // namespace

Result<std::vector<std::string>> analyze_processes(
    const net::ClientFactory& make_client, const Config& config,
    const std::vector<process::ProcessInfo>& processes,
    const std::optional<std::string>& id_token) {
    Json body = Json::object();
    body["processes"] = process::to_json(processes);
    const net::Outcome outcome = post(make_client, config, "/analyzeProcesses", body, id_token);
    if (const auto* not_sent = std::get_if<net::NotSent>(&outcome)) {
        return Error{"❌ Cloud function error: " + not_sent->description};
    }
    // Whatever the status: an error answer of the function ends as a malformed response below.
    auto answer = parse_body(std::get<net::Response>(outcome));
    if (!answer) return Error{"❌ Failed to parse JSON: " + answer.error().message};

    const Json* text = member(
        first_element(member(
            member(first_element(member(&answer.value(), "candidates")), "content"), "parts")),
        "text");
    if (!text || !text->is_string()) return Error{"❌ Malformed Gemini response"};
    return extract_recommendations(text->get_ref<const std::string&>());
}

Result<std::string> send_invitation(const net::ClientFactory& make_client, const Config& config,
                                    const EmailPayload& payload,
                                    const std::optional<std::string>& id_token) {
    Json body = Json::object();
    body["sessionId"] = payload.session_id;
    body["to"] = payload.to;
    if (payload.session_password) body["sessionPassword"] = *payload.session_password;
    const net::Outcome outcome = post(make_client, config, "/sendEmail", body, id_token);
    if (const auto* not_sent = std::get_if<net::NotSent>(&outcome)) {
        return Error{"❌ Failed to call sendEmail: " + not_sent->description};
    }
    const auto& response = std::get<net::Response>(outcome);
    if (response.is_success()) return std::string{"✅ Email sent successfully"};
    return Error{"❌ sendEmail failed: " + error_body_text(response)};
}

Result<std::string> create_video_room(const net::ClientFactory& make_client, const Config& config,
                                      const std::string& room_name,
                                      const std::optional<std::string>& id_token) {
    Json body = Json::object();
    body["sessionName"] = room_name;
    const net::Outcome outcome = post(make_client, config, "/createVideoRoom", body, id_token);
    if (const auto* not_sent = std::get_if<net::NotSent>(&outcome)) {
        return Error{"❌ Failed to call createVideoRoom: " + not_sent->description};
    }
    const auto& response = std::get<net::Response>(outcome);
    if (!response.is_success()) {
        return Error{"❌ Server returned error: " + error_body_text(response)};
    }
    auto answer = parse_body(response);
    if (!answer) return Error{"❌ Failed to parse response: " + answer.error().message};
    const Json* url = member(member(&answer.value(), "room"), "url");
    if (!url || !url->is_string()) return Error{"❌ Malformed response: missing room URL"};
    return url->get<std::string>();
}

}  // namespace quorel::functions
