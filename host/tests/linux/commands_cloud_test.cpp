#include <gtest/gtest.h>

#include <future>
#include <nlohmann/json.hpp>

#include "commands/cloud_commands.hpp"
#include "fake_http_server.hpp"
#include "functions/invitation.hpp"

namespace quorel::commands {
namespace {

using namespace std::chrono;
using process::ProcessInfo;
using testing::FakeHttpServer;
using testing::Reply;
using Json = nlohmann::json;

const firestore::Instant kNow =
    firestore::Instant{sys_days{2025y / March / 7}} + 13h + 4min + 5s + 123456789ns;
constexpr const char* kNowText = "2025-03-07T13:04:05.123456789+00:00";
constexpr const char* kDocument =
    "/v1/projects/demo-quorel/databases/(default)/documents/sessionJoins/";
constexpr const char* kFunctions = "/demo-quorel/us-central1";

const std::vector<ProcessInfo> kSnapshot = {{"1", "/usr/lib/systemd/systemd"},
                                            {"4242", "/opt/tools/cluely \"x\"/run\u00e9.exe"}};

CloudContext context_for(const std::string& base_url) {
    return CloudContext{net::system_client_factory(), [] { return kNow; }, [] { return kSnapshot; },
                        firestore::Config{base_url, "demo-quorel"},
                        functions::Config{base_url + kFunctions}};
}

class CloudCommands : public ::testing::Test {
  protected:
    FakeHttpServer server;
    CloudContext context = context_for(server.base_url());
    CloudContext offline = context_for(testing::closed_port_url());

    testing::RecordedRequest only_request() {
        const auto requests = server.requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? testing::RecordedRequest{} : requests.front();
    }
};

template <class T>
std::string error_of(const Result<T>& result) {
    return result.ok() ? std::string{"<success>"} : result.error().message;
}

Json process_json(const ProcessInfo& p) {
    return {
        {"mapValue",
         {{"fields", {{"pid", {{"stringValue", p.pid}}}, {"name", {{"stringValue", p.name}}}}}}}};
}

TEST_F(CloudCommands, JoinWritesTheFiveFieldsInOrder) {
    for (const auto& token : {std::optional<std::string>{}, std::optional<std::string>{"id-tok"}}) {
        const auto result =
            join_session_and_start_monitoring(context, {"Ab3De6Gh9Jk2", "uid-candidate", token});
        ASSERT_TRUE(result.ok()) << error_of(result);
        EXPECT_EQ(result.value(), "Session joined and monitoring started");
    }
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "PATCH");
        EXPECT_EQ(request.target, std::string{kDocument} +
                                      "Ab3De6Gh9Jk2?updateMask.fieldPaths=candidateJoined"
                                      "&updateMask.fieldPaths=candidateUserId"
                                      "&updateMask.fieldPaths=candidateJoinedAt"
                                      "&updateMask.fieldPaths=candidateProcesses"
                                      "&updateMask.fieldPaths=lastUpdate");
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        const auto body = nlohmann::ordered_json::parse(request.body);
        const auto& fields = body.at("fields");
        std::vector<std::string> names;
        for (const auto& [name, value] : fields.items()) names.push_back(name);
        EXPECT_EQ(names, (std::vector<std::string>{"candidateJoined", "candidateUserId",
                                                   "candidateJoinedAt", "candidateProcesses",
                                                   "lastUpdate"}));
        EXPECT_EQ(
            Json(body),
            (Json{{"fields",
                   {{"candidateJoined", {{"booleanValue", true}}},
                    {"candidateUserId", {{"stringValue", "uid-candidate"}}},
                    {"candidateJoinedAt", {{"timestampValue", kNowText}}},
                    {"candidateProcesses",
                     {{"arrayValue",
                       {{"values", {process_json(kSnapshot[0]), process_json(kSnapshot[1])}}}}}},
                    {"lastUpdate", {{"timestampValue", kNowText}}}}}}));
    }
    EXPECT_FALSE(requests[0].has_header("Authorization"));
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer id-tok");
}

TEST_F(CloudCommands, ReportWritesTheListAsGivenAndBothInstants) {
    const std::vector<ProcessInfo> reported = {{"9", "b"}, {"1", "a"}, {"9", "b"}};
    for (const auto& processes : {reported, std::vector<ProcessInfo>{}}) {
        const auto result =
            update_candidate_processes(context, {"Ab3De6Gh9Jk2", processes, std::string{"t"}});
        ASSERT_TRUE(result.ok()) << error_of(result);
        EXPECT_EQ(result.value(), "Candidate processes updated successfully");
    }
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, std::string{kDocument} +
                                      "Ab3De6Gh9Jk2?updateMask.fieldPaths=candidateProcesses"
                                      "&updateMask.fieldPaths=lastUpdate"
                                      "&updateMask.fieldPaths=candidateLastSeen");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer t");
    EXPECT_EQ(Json::parse(requests[0].body),
              (Json{{"fields",
                     {{"candidateProcesses",
                       {{"arrayValue",
                         {{"values",
                           {process_json(reported[0]), process_json(reported[1]),
                            process_json(reported[2])}}}}}},
                      {"lastUpdate", {{"timestampValue", kNowText}}},
                      {"candidateLastSeen", {{"timestampValue", kNowText}}}}}}));
    EXPECT_EQ(requests[1].body,
              std::string{R"({"fields":{"candidateProcesses":{"arrayValue":{"values":[]}},)"} +
                  R"("lastUpdate":{"timestampValue":")" + kNowText +
                  R"("},"candidateLastSeen":{"timestampValue":")" + kNowText + R"("}}})");
}

TEST_F(CloudCommands, WriteFailuresBecomeEachCommandsTexts) {
    const std::string json_error =
        R"({"error":{"code":403,"message":"Missing or insufficient permissions.","status":"PERMISSION_DENIED"}})";
    const std::string html = "<html><body><h1>502 Bad Gateway</h1></body></html>";
    const struct {
        const char* name;
        Reply reply;
        std::string detail;  // what follows the command's refusal prefix; empty: success
    } cases[] = {
        {"403 JSON passed on unchanged", {403, json_error}, json_error},
        {"400 JSON", {400, R"({"error":{"code":400}})"}, R"({"error":{"code":400}})"},
        {"500 HTML", {500, html, "text/html"}, html},
        {"404 empty body", {404, ""}, ""},
        {"unreadable error body", {503, "{\"err", "application/json", true}, "Unknown error"},
        {"ill-formed UTF-8 replaced", {500, "bad \xff", "text/plain"}, "bad \uFFFD"},
        {"2xx with a broken body is still written", {200, "{\"na", "application/json", true}, "-"},
    };
    for (const auto& c : cases) {
        server.reply(c.reply);
        const auto join = join_session_and_start_monitoring(context, {"S", "U", {}});
        const auto report = update_candidate_processes(context, {"S", {}, {}});
        if (c.detail == "-") {
            EXPECT_TRUE(join.ok() && report.ok()) << c.name;
            continue;
        }
        EXPECT_EQ(error_of(join), "Failed to join session: " + c.detail) << c.name;
        EXPECT_EQ(error_of(report), "Failed to update candidate processes: " + c.detail) << c.name;
    }

    const std::string not_sent = "Failed to send request: Couldn't connect to server";
    EXPECT_TRUE(
        error_of(join_session_and_start_monitoring(offline, {"S", "U", {}})).starts_with(not_sent));
    EXPECT_TRUE(error_of(update_candidate_processes(offline, {"S", {}, {}})).starts_with(not_sent));
}

TEST_F(CloudCommands, TwoReportsInFlightAtOnceEachSendTheirOwnRequest) {
    // Each answer waits until both requests have arrived, so both must be open at the same time.
    server.reply_with([this](const testing::RecordedRequest&) {
        const bool both = server.wait_for_requests(2, seconds(20));
        return both ? Reply{200, "{}"} : Reply{504, "the other request never arrived"};
    });
    const auto report = [this](std::string pid) {
        return std::async(std::launch::async, [this, pid] {
            return update_candidate_processes(context, {"Ab3De6Gh9Jk2", {{pid, "p" + pid}}, {}});
        });
    };
    auto first = report("100");
    auto second = report("200");
    const auto first_result = first.get();
    const auto second_result = second.get();
    EXPECT_EQ(first_result.ok() ? first_result.value() : first_result.error().message,
              "Candidate processes updated successfully");
    EXPECT_EQ(second_result.ok() ? second_result.value() : second_result.error().message,
              "Candidate processes updated successfully");
    std::vector<std::string> pids;
    for (const auto& request : server.requests()) {
        pids.push_back(
            Json::parse(request.body)["fields"]["candidateProcesses"]["arrayValue"]["values"][0]
                                     ["mapValue"]["fields"]["pid"]["stringValue"]);
    }
    std::sort(pids.begin(), pids.end());
    EXPECT_EQ(pids, (std::vector<std::string>{"100", "200"}));
}

Json gemini_answer(const Json& text) {
    return {{"candidates", {{{"content", {{"parts", {{{"text", text}}}}, {"role", "model"}}}}}}};
}

TEST_F(CloudCommands, AnalyzePostsTheProcessesAndReturnsTheRecommendations) {
    server.reply(
        {200, gemini_answer("Summary:\n1. Close cluely\r\n2. Restart\n- 12 tools\n-").dump()});
    const auto result = analyze_processes_with_ai(context, {kSnapshot, std::string{"tok"}});
    ASSERT_TRUE(result.ok()) << error_of(result);
    EXPECT_EQ(result.value(), (std::vector<std::string>{"Close cluely", "tools", ""}));
    const auto request = only_request();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, std::string{kFunctions} + "/analyzeProcesses");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Authorization"), "Bearer tok");
    EXPECT_EQ(Json::parse(request.body),
              (Json{{"processes",
                     {{{"pid", "1"}, {"name", kSnapshot[0].name}},
                      {{"pid", "4242"}, {"name", kSnapshot[1].name}}}}}));
}

TEST_F(CloudCommands, AnalyzeAnswersOfEveryStatusAndShape) {
    const std::string malformed = "❌ Malformed Gemini response";
    const std::string parse = "❌ Failed to parse JSON: [json.exception.parse_error.101]";
    const struct {
        const char* name;
        Reply reply;
        std::string error;  // exact text, or a prefix when it ends with "]"; empty: success
        std::vector<std::string> recommendations = {};
    } cases[] = {
        {"no list lines", {200, gemini_answer("All clear.").dump()}, "", {}},
        {"any status is parsed", {201, gemini_answer("- a").dump()}, "", {"a"}},
        {"500 with a JSON error object",
         {500, R"({"error":"Failed to analyze processes"})"},
         malformed},
        {"401 JSON", {401, R"({"error":"Unauthorized"})"}, malformed},
        {"HTML error page", {502, "<html>Bad Gateway</html>", "text/html"}, parse},
        {"empty body", {200, ""}, parse},
        {"candidates missing", {200, R"({"answer":"1. x"})"}, malformed},
        {"candidates empty", {200, R"({"candidates":[]})"}, malformed},
        {"candidates not an array", {200, R"({"candidates":{"content":{}}})"}, malformed},
        {"content missing", {200, R"({"candidates":[{}]})"}, malformed},
        {"parts empty", {200, R"({"candidates":[{"content":{"parts":[]}}]})"}, malformed},
        {"text missing", {200, R"({"candidates":[{"content":{"parts":[{}]}}]})"}, malformed},
        {"text not a string", {200, gemini_answer(42).dump()}, malformed},
        {"text null", {200, gemini_answer(nullptr).dump()}, malformed},
        {"answer is an array", {200, "[1,2]"}, malformed},
    };
    for (const auto& c : cases) {
        server.reply(c.reply);
        const auto result = analyze_processes_with_ai(context, {kSnapshot, {}});
        if (c.error.empty()) {
            ASSERT_TRUE(result.ok()) << c.name << ": " << error_of(result);
            EXPECT_EQ(result.value(), c.recommendations) << c.name;
        } else if (c.error.back() == ']') {
            EXPECT_TRUE(error_of(result).starts_with(c.error))
                << c.name << ": " << error_of(result);
        } else {
            EXPECT_EQ(error_of(result), c.error) << c.name;
        }
    }

    server.reply({200, R"({"candidates":)", "application/json", true});
    const auto unreadable = analyze_processes_with_ai(context, {kSnapshot, {}});
    EXPECT_TRUE(error_of(unreadable).starts_with("❌ Failed to parse JSON: "))
        << error_of(unreadable);
    EXPECT_GT(error_of(unreadable).size(), std::string{"❌ Failed to parse JSON: "}.size());

    EXPECT_TRUE(error_of(analyze_processes_with_ai(offline, {kSnapshot, {}}))
                    .starts_with("❌ Cloud function error: Couldn't connect to server"));
}

TEST_F(CloudCommands, InvitePostsTheSessionRecipientAndPassword) {
    const functions::EmailPayload payload{"cand@example.com", "Ab3De6Gh9Jk2", "R&D <round>",
                                          "Ada \"The\" Lovelace", std::string{"pw'1"}};
    server.reply({200, R"({"sent":true})"});
    const auto result = send_invite_email(context, {payload, std::string{"tok"}});
    ASSERT_TRUE(result.ok()) << error_of(result);
    EXPECT_EQ(result.value(), "✅ Email sent successfully");
    const auto request = only_request();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, std::string{kFunctions} + "/sendEmail");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Authorization"), "Bearer tok");
    // No markup and no subject: the function writes the invitation from the session.
    EXPECT_EQ(Json::parse(request.body), (Json{{"sessionId", "Ab3De6Gh9Jk2"},
                                               {"to", "cand@example.com"},
                                               {"sessionPassword", "pw'1"}}));

    server.reply({200, R"({"sent":true})"});
    const functions::EmailPayload without{"a@b.c", "id", "name", "me", std::nullopt};
    ASSERT_TRUE(send_invite_email(context, {without, {}}).ok());
    EXPECT_EQ(Json::parse(server.requests().back().body),
              (Json{{"sessionId", "id"}, {"to", "a@b.c"}}));
}

TEST_F(CloudCommands, InviteStatusesAndFailures) {
    const functions::EmailPayload payload{"a@b.c", "id", "name", "me", std::nullopt};
    const std::string json_error = R"({"error":"Missing to, subject or html"})";
    const struct {
        const char* name;
        Reply reply;
        std::string error;  // empty: success
    } cases[] = {
        {"204 with an empty body", {204, ""}, ""},
        {"200 with a body that is not read", {200, "not json at all", "text/plain"}, ""},
        {"400 JSON passed on", {400, json_error}, "❌ sendEmail failed: " + json_error},
        {"500 HTML",
         {500, "<h1>Internal</h1>", "text/html"},
         "❌ sendEmail failed: <h1>Internal</h1>"},
        {"unreadable error body",
         {500, "{\"err", "application/json", true},
         "❌ sendEmail failed: Unknown error"},
    };
    for (const auto& c : cases) {
        server.reply(c.reply);
        const auto result = send_invite_email(context, {payload, {}});
        if (c.error.empty()) {
            EXPECT_EQ(result.ok() ? result.value() : result.error().message,
                      "✅ Email sent successfully")
                << c.name;
        } else {
            EXPECT_EQ(error_of(result), c.error) << c.name;
        }
    }
    EXPECT_TRUE(error_of(send_invite_email(offline, {payload, {}}))
                    .starts_with("❌ Failed to call sendEmail: Couldn't connect to server"));
}

TEST_F(CloudCommands, RoomNameGivenEmptyOrDefault) {
    server.reply({200, R"({"room":{"url":"https://quorel.daily.co/r1","name":"r1"}})"});
    const struct {
        std::optional<std::string> name;
        std::string sent;
    } cases[] = {
        {std::string{"interview-42"}, "interview-42"},
        {std::string{}, ""},
        {std::nullopt, "quorel-1741352645"},  // the clock's Unix seconds, fraction dropped
    };
    for (const auto& c : cases) {
        const auto result = create_video_room(context, {c.name, {}});
        EXPECT_EQ(result.ok() ? result.value() : result.error().message,
                  "https://quorel.daily.co/r1");
    }
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[i].method, "POST");
        EXPECT_EQ(requests[i].target, std::string{kFunctions} + "/createVideoRoom");
        EXPECT_EQ(requests[i].header("Content-Type"), "application/json");
        EXPECT_FALSE(requests[i].has_header("Authorization"));
        EXPECT_EQ(Json::parse(requests[i].body), (Json{{"sessionName", cases[i].sent}}));
    }
}

TEST_F(CloudCommands, RoomAnswersAndFailures) {
    const std::string missing = "❌ Malformed response: missing room URL";
    const struct {
        const char* name;
        Reply reply;
        std::string error;  // exact text, or a prefix when it ends with "]"
    } cases[] = {
        {"500 JSON passed on",
         {500, R"({"error":"Daily refused"})"},
         R"(❌ Server returned error: {"error":"Daily refused"})"},
        {"404 HTML",
         {404, "<html>nope</html>", "text/html"},
         "❌ Server returned error: <html>nope</html>"},
        {"unreadable error body",
         {500, "{", "application/json", true},
         "❌ Server returned error: Unknown error"},
        {"200 not JSON",
         {200, "<html>ok</html>", "text/html"},
         "❌ Failed to parse response: [json.exception.parse_error.101]"},
        {"no room", {200, R"({"url":"https://x.daily.co/r"})"}, missing},
        {"numeric url", {200, R"({"room":{"url":42}})"}, missing},
        {"room not an object", {200, R"({"room":"https://x.daily.co/r"})"}, missing},
        {"room without url", {200, R"({"room":{"name":"r"}})"}, missing},
        {"nested under data only",
         {200, R"({"data":{"room":{"url":"https://x.daily.co/r"}}})"},
         missing},
    };
    for (const auto& c : cases) {
        server.reply(c.reply);
        const auto result = create_video_room(context, {std::string{"r"}, {}});
        if (c.error.back() == ']') {
            EXPECT_TRUE(error_of(result).starts_with(c.error))
                << c.name << ": " << error_of(result);
        } else {
            EXPECT_EQ(error_of(result), c.error) << c.name;
        }
    }
    server.reply({200, R"({"room":)", "application/json", true});
    EXPECT_TRUE(error_of(create_video_room(context, {std::string{"r"}, {}}))
                    .starts_with("❌ Failed to parse response: "));
    EXPECT_TRUE(error_of(create_video_room(offline, {std::nullopt, {}}))
                    .starts_with("❌ Failed to call createVideoRoom: Couldn't connect to server"));
}

}  // namespace
}  // namespace quorel::commands
