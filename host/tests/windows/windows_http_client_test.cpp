// The WinHTTP client and the commands on top of it, against a server on the Linux side of Wine
// (tests/windows/loopback_server.py; its address comes in QUOREL_TEST_SERVER, a port nobody
// listens on in QUOREL_TEST_CLOSED_PORT, its HTTPS port with an untrusted certificate in
// QUOREL_TEST_TLS_PORT).

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "commands/cloud_commands.hpp"
#include "net/http_client.hpp"
#include "net/json_request.hpp"

namespace quorel {
namespace {

using Json = nlohmann::json;

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The error body the server sends for a path segment "status-NNN".
std::string error_body(int status) {
    return R"({"error":{"code":)" + std::to_string(status) + R"(,"message":"status-)" +
           std::to_string(status) + R"( requested"}})";
}

class LinuxServer : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(base.empty())
            << "QUOREL_TEST_SERVER is not set: run scripts/test.d/15-host-windows";
        ASSERT_FALSE(closed_base.empty()) << "QUOREL_TEST_CLOSED_PORT is not set";
    }
    net::Outcome send(const net::Request& request) {
        return net::system_client_factory()()->send(request);
    }

    std::string base = env("QUOREL_TEST_SERVER");
    std::string closed_base = env("QUOREL_TEST_CLOSED_PORT").empty()
                                  ? ""
                                  : "http://127.0.0.1:" + env("QUOREL_TEST_CLOSED_PORT");
};

TEST_F(LinuxServer, SendsJsonPatchAndPostExactly) {
    const std::string body = R"({"fields":{"name":{"stringValue":"c:\\é\\app.exe"}}})";
    const struct {
        const char* method;
        std::string target;
        std::optional<std::string> token;
    } cases[] = {
        {"PATCH", "/v1/docs/S1?updateMask.fieldPaths=a&updateMask.fieldPaths=b", "tok-1"},
        {"POST", "/demo-quorel/us-central1/sendEmail", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto outcome = send(net::json_request(c.method, base + c.target, body, c.token));
        const auto* response = std::get_if<net::Response>(&outcome);
        ASSERT_NE(response, nullptr)
            << c.method << ": " << std::get<net::NotSent>(outcome).description;
        EXPECT_EQ(response->status, 200);
        ASSERT_TRUE(response->body_readable());
        const Json echo = Json::parse(response->body);
        EXPECT_EQ(echo["method"], c.method);
        EXPECT_EQ(echo["target"], c.target);
        EXPECT_EQ(echo["content_type"], "application/json");
        EXPECT_EQ(echo["authorization"], c.token ? Json("Bearer " + *c.token) : Json(nullptr));
        EXPECT_EQ(echo["body"], body);
    }
}

TEST_F(LinuxServer, AnyStatusIsAResponseWithItsBody) {
    for (const int status : {400, 403, 404, 500}) {
        const auto outcome = send(net::json_request(
            "PATCH", base + "/v1/docs/status-" + std::to_string(status), "{}", std::nullopt));
        const auto* response = std::get_if<net::Response>(&outcome);
        ASSERT_NE(response, nullptr) << status;
        EXPECT_EQ(response->status, status);
        EXPECT_FALSE(response->is_success());
        EXPECT_EQ(net::body_text(*response), error_body(status));
    }
}

TEST_F(LinuxServer, BodyBrokenOffAfterTheStatusLineIsUnreadable) {
    const auto outcome = send(net::json_request("POST", base + "/break-off", "{}", std::nullopt));
    const auto* response = std::get_if<net::Response>(&outcome);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->status, 502);
    EXPECT_FALSE(response->body_readable());
    EXPECT_EQ(net::body_text(*response), "");
}

TEST_F(LinuxServer, NothingListeningIsNotSent) {
    const auto outcome = send(net::json_request("POST", closed_base + "/x", "{}", std::nullopt));
    const auto* not_sent = std::get_if<net::NotSent>(&outcome);
    ASSERT_NE(not_sent, nullptr);
    // The same leading words as the Linux client's description.
    EXPECT_TRUE(not_sent->description.starts_with("Couldn't connect to server"))
        << not_sent->description;
}

TEST_F(LinuxServer, UnresolvableNameIsNotSent) {
    const auto outcome =
        send(net::json_request("POST", "http://quorel-host.invalid/x", "{}", std::nullopt));
    ASSERT_TRUE(std::holds_alternative<net::NotSent>(outcome));
    EXPECT_TRUE(
        std::get<net::NotSent>(outcome).description.starts_with("Couldn't resolve host name"))
        << std::get<net::NotSent>(outcome).description;
}

// The system's TLS checks stay on: a certificate no authority signed ends the request before it
// is made (the server would echo it with status 200).
TEST_F(LinuxServer, UntrustedCertificateIsNotSent) {
    const std::string tls_port = env("QUOREL_TEST_TLS_PORT");
    ASSERT_FALSE(tls_port.empty()) << "QUOREL_TEST_TLS_PORT is not set";
    const auto outcome =
        send(net::json_request("POST", "https://localhost:" + tls_port + "/x", "{}", std::nullopt));
    ASSERT_TRUE(std::holds_alternative<net::NotSent>(outcome));
    EXPECT_TRUE(std::get<net::NotSent>(outcome).description.starts_with("SSL"))
        << std::get<net::NotSent>(outcome).description;
}

TEST_F(LinuxServer, UnsupportedSchemeIsNotSent) {
    const auto outcome = send(net::json_request("POST", "ftp://127.0.0.1/x", "{}", std::nullopt));
    ASSERT_TRUE(std::holds_alternative<net::NotSent>(outcome));
    EXPECT_FALSE(std::get<net::NotSent>(outcome).description.empty());
}

// The commands' texts under WinHTTP, with a real server across the Wine boundary.
TEST_F(LinuxServer, CommandTextsMatchTheLinuxHost) {
    const auto context_for = [](const std::string& url) {
        return commands::CloudContext{
            net::system_client_factory(),
            [] {
                return firestore::Instant{std::chrono::sys_days{std::chrono::year{2025} / 3 / 7}};
            },
            [] {
                return std::vector<process::ProcessInfo>{{"42", "c:\\app.exe"}};
            },
            firestore::Config{url, "demo-quorel"},
            functions::Config{url + "/demo-quorel/us-central1"}};
    };
    const auto online = context_for(base);
    const auto offline = context_for(closed_base);
    const auto text = [](const Result<std::string>& r) {
        return r.ok() ? r.value() : r.error().message;
    };

    EXPECT_EQ(text(commands::join_session_and_start_monitoring(online, {"S1", "U1", "tok"})),
              "Session joined and monitoring started");
    EXPECT_EQ(text(commands::update_candidate_processes(online, {"S1", {{"1", "x"}}, {}})),
              "Candidate processes updated successfully");
    EXPECT_EQ(text(commands::join_session_and_start_monitoring(online, {"status-403", "U1", {}})),
              "Failed to join session: " + error_body(403));
    EXPECT_EQ(text(commands::update_candidate_processes(online, {"status-403", {}, {}})),
              "Failed to update candidate processes: " + error_body(403));
    EXPECT_TRUE(text(commands::join_session_and_start_monitoring(offline, {"S1", "U1", {}}))
                    .starts_with("Failed to send request: Couldn't connect to server"));
    EXPECT_TRUE(text(commands::send_invite_email(offline, {{}, {}}))
                    .starts_with("❌ Failed to call sendEmail: Couldn't connect to server"));
}

}  // namespace
}  // namespace quorel
