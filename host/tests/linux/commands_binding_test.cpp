#include <gtest/gtest.h>

#include "bridge/command_table.hpp"
#include "commands/cloud_command_registration.hpp"
#include "fake_http_server.hpp"

namespace quorel::commands {
namespace {

using namespace std::chrono;
using bridge::Json;
using testing::FakeHttpServer;

const firestore::Instant kNow = firestore::Instant{sys_days{2026y / December / 15}} + 11h + 500ms;

class CloudCommandBinding : public ::testing::Test {
  protected:
    CloudCommandBinding() {
        server.reply({200, R"({"room":{"url":"https://quorel.daily.co/x"},)"
                           R"("candidates":[{"content":{"parts":[{"text":"- a"}]}}]})"});
        register_cloud_commands(
            table, CloudContext{net::system_client_factory(), [] { return kNow; },
                                [] {
                                    return std::vector<process::ProcessInfo>{{"1", "/init"}};
                                },
                                firestore::Config{server.base_url(), "demo-quorel"},
                                functions::Config{server.base_url() + "/fn"}});
    }

    // Binds and runs one call as the bridge would.
    bridge::Outcome call(const char* name, const Json& args) {
        const bridge::Command* command = table.find(name);
        if (!command) return Error{"not registered"};
        auto task = command->bind(args);
        if (!task) return task.error();
        return task.value()();
    }

    FakeHttpServer server;
    bridge::CommandTable table;
};

TEST_F(CloudCommandBinding, BadArgumentsFailNamingCommandAndKeyAndSendNothing) {
    const Json process = {{"pid", "1"}, {"name", "a"}};
    const Json payload = {
        {"to", "a@b.c"}, {"session_id", "i"}, {"session_name", "n"}, {"inviter_name", "m"}};
    const struct {
        const char* command;
        Json args;
        const char* key;
    } cases[] = {
        {"join_session_and_start_monitoring", {{"sessionId", "S"}}, "userId"},
        {"join_session_and_start_monitoring", {{"userId", "U"}}, "sessionId"},
        {"join_session_and_start_monitoring", {{"sessionId", 12}, {"userId", "U"}}, "sessionId"},
        {"join_session_and_start_monitoring", Json(nullptr), "sessionId"},
        {"join_session_and_start_monitoring",
         {{"sessionId", "S"}, {"userId", "U"}, {"idToken", 7}},
         "idToken"},
        {"update_candidate_processes",
         {{"sessionId", "S"}, {"processes", {{{"pid", 42}, {"name", "a"}}}}},
         "processes"},
        {"update_candidate_processes",
         {{"sessionId", "S"}, {"processes", {process, "x"}}},
         "processes"},
        {"update_candidate_processes",
         {{"sessionId", "S"}, {"processes", {{{"pid", "1"}}}}},
         "processes"},
        {"update_candidate_processes", {{"sessionId", "S"}}, "processes"},
        {"analyze_processes_with_ai", {{"processes", process}}, "processes"},
        {"send_invite_email", {{"payload", "x"}}, "payload"},
        {"send_invite_email",
         {{"payload",
           [&] {
               Json p = payload;
               p.erase("to");
               return p;
           }()}},
         "payload"},
        {"send_invite_email", {{"payload", {{"to", "a@b.c"}}}}, "payload"},
        {"send_invite_email",
         {{"payload",
           [&] {
               Json p = payload;
               p["session_password"] = 5;
               return p;
           }()}},
         "payload"},
        {"create_video_room", {{"sessionName", 5}}, "sessionName"},
    };
    for (const auto& c : cases) {
        const auto outcome = call(c.command, c.args);
        ASSERT_FALSE(outcome.ok()) << c.command << " " << c.args.dump();
        const std::string& text = outcome.error().message;
        EXPECT_NE(text.find(std::string{"\""} + c.command + "\""), std::string::npos) << text;
        EXPECT_NE(text.find(std::string{"\""} + c.key + "\""), std::string::npos) << text;
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(CloudCommandBinding, GoodArgumentsReachTheServerWithOrWithoutToken) {
    const Json process = {{"pid", "7"}, {"name", "/bin/sh"}};
    const Json payload = {{"to", "a@b.c"},
                          {"session_id", "i"},
                          {"session_name", "n"},
                          {"inviter_name", "m"},
                          {"session_password", nullptr},
                          {"video_url", "https://x.daily.co/r"}};
    const struct {
        const char* command;
        Json args;
        Json value;
        const char* target;
    } cases[] = {
        {"join_session_and_start_monitoring",
         {{"sessionId", "S"}, {"userId", "U"}, {"idToken", "tok"}, {"extra", 1}},
         "Session joined and monitoring started",
         "/v1/projects/demo-quorel/databases/(default)/documents/sessionJoins/S"},
        {"update_candidate_processes",
         {{"sessionId", "S"}, {"processes", Json::array()}, {"idToken", "tok"}},
         "Candidate processes updated successfully",
         "/v1/projects/demo-quorel/databases/(default)/documents/sessionJoins/S"},
        {"analyze_processes_with_ai",
         {{"processes", {process}}, {"idToken", "tok"}},
         Json::array({"a"}),
         "/fn/analyzeProcesses"},
        {"send_invite_email",
         {{"payload", payload}, {"idToken", "tok"}},
         "✅ Email sent successfully",
         "/fn/sendEmail"},
        {"create_video_room",
         {{"sessionName", nullptr}, {"idToken", "tok"}},
         "https://quorel.daily.co/x",
         "/fn/createVideoRoom"},
    };
    for (const bool with_token : {true, false}) {
        for (const auto& c : cases) {
            Json args = c.args;
            if (!with_token) args.erase("idToken");
            const std::size_t before = server.requests().size();
            const auto outcome = call(c.command, args);
            ASSERT_TRUE(outcome.ok()) << c.command << ": " << outcome.error().message;
            EXPECT_EQ(outcome.value(), c.value) << c.command;
            const auto requests = server.requests();
            ASSERT_EQ(requests.size(), before + 1) << c.command;
            const auto& request = requests.back();
            EXPECT_EQ(request.path, c.target);
            EXPECT_EQ(request.header("Authorization"), with_token ? "Bearer tok" : "");
        }
    }
}

TEST_F(CloudCommandBinding, VideoRoomWithoutAnyArgumentRecordUsesTheDefaultName) {
    for (const Json& args : {Json(nullptr), Json::object(), Json{{"sessionName", nullptr}}}) {
        const auto outcome = call("create_video_room", args);
        ASSERT_TRUE(outcome.ok()) << outcome.error().message;
        EXPECT_EQ(
            Json::parse(server.requests().back().body),
            (Json{{"sessionName",
                   "quorel-" + std::to_string(floor<seconds>(kNow).time_since_epoch().count())}}));
    }
    EXPECT_EQ(default_room_name(kNow), "quorel-1797332400");
}

TEST_F(CloudCommandBinding, InvitationPasswordAbsentNullOrGiven) {
    Json payload = {
        {"to", "a@b.c"}, {"session_id", "i"}, {"session_name", "n"}, {"inviter_name", "m"}};
    // The function writes the e-mail and shows the password only when one is passed on.
    const struct {
        Json password;  // discarded: member absent
        Json sent;      // discarded: not passed on
    } cases[] = {
        {Json(Json::value_t::discarded), Json(Json::value_t::discarded)},
        {Json(nullptr), Json(Json::value_t::discarded)},
        {"", ""},
        {"pw", "pw"},
    };
    for (const auto& c : cases) {
        Json p = payload;
        if (!c.password.is_discarded()) p["session_password"] = c.password;
        ASSERT_TRUE(call("send_invite_email", {{"payload", p}}).ok());
        const Json body = Json::parse(server.requests().back().body);
        Json expected = {{"sessionId", "i"}, {"to", "a@b.c"}};
        if (!c.sent.is_discarded()) expected["sessionPassword"] = c.sent;
        EXPECT_EQ(body, expected) << p.dump();
    }
}

}  // namespace
}  // namespace quorel::commands
