#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "fake_http_server.hpp"
#include "net/http_client.hpp"
#include "net/json_request.hpp"

namespace quorel::net {
namespace {

using testing::FakeHttpServer;
using testing::Reply;

Outcome send_once(const Request& request) { return system_client_factory()()->send(request); }

TEST(CurlClient, SendsMethodTargetHeadersAndBodyExactly) {
    FakeHttpServer server;
    server.reply({200, R"({"ok":true})"});
    // Over 1 KiB: libcurl would otherwise add "Expect: 100-continue".
    const std::string body = R"({"text":")" + std::string(5000, 'x') + "\u00e9\"}";
    for (const char* method : {"POST", "PATCH"}) {
        const auto outcome = send_once(json_request(
            method, server.base_url() + "/p/a(b)?updateMask.fieldPaths=x&updateMask.fieldPaths=y",
            body, std::string{"tok"}));
        const auto& response = std::get<Response>(outcome);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, R"({"ok":true})");
        EXPECT_TRUE(response.body_readable());
    }
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[1].method, "PATCH");
    for (const auto& request : requests) {
        EXPECT_EQ(request.target, "/p/a(b)?updateMask.fieldPaths=x&updateMask.fieldPaths=y");
        EXPECT_EQ(request.body, body);
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        EXPECT_EQ(request.header("Authorization"), "Bearer tok");
        EXPECT_FALSE(request.has_header("Expect"));
        EXPECT_FALSE(request.has_header("User-Agent"));
    }
}

TEST(CurlClient, WithoutTokenNoAuthorizationHeader) {
    FakeHttpServer server;
    send_once(json_request("POST", server.base_url() + "/f", "{}", std::nullopt));
    send_once(json_request("POST", server.base_url() + "/f", "{}", std::string{}));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) EXPECT_FALSE(request.has_header("Authorization"));
}

TEST(CurlClient, AnyStatusIsAResponseWithItsBody) {
    FakeHttpServer server;
    const struct {
        Reply reply;
    } cases[] = {
        {{200, R"({"name":"doc"})"}},
        {{204, ""}},
        {{403, R"({"error":{"code":403,"status":"PERMISSION_DENIED"}})"}},
        {{404, "<html><body>Not Found</body></html>", "text/html"}},
        {{500, "oops", "text/plain"}},
    };
    for (const auto& c : cases) {
        server.reply(c.reply);
        const auto outcome = send_once(json_request("POST", server.base_url() + "/x", "{}", {}));
        ASSERT_TRUE(std::holds_alternative<Response>(outcome)) << c.reply.status;
        const auto& response = std::get<Response>(outcome);
        EXPECT_EQ(response.status, c.reply.status);
        EXPECT_EQ(response.body, c.reply.body);
        EXPECT_TRUE(response.body_readable());
        EXPECT_EQ(response.is_success(), c.reply.status / 100 == 2);
    }
}

TEST(CurlClient, NothingListeningIsNotSentWithTheClientsDescription) {
    const auto outcome =
        send_once(json_request("POST", testing::closed_port_url() + "/x", "{}", {}));
    ASSERT_TRUE(std::holds_alternative<NotSent>(outcome));
    EXPECT_NE(std::get<NotSent>(outcome).description.find("Couldn't connect to server"),
              std::string::npos)
        << std::get<NotSent>(outcome).description;
}

TEST(CurlClient, UnsupportedSchemeIsNotSent) {
    const auto outcome = send_once(json_request("POST", "file:///etc/passwd", "{}", {}));
    ASSERT_TRUE(std::holds_alternative<NotSent>(outcome));
    EXPECT_FALSE(std::get<NotSent>(outcome).description.empty());
}

TEST(CurlClient, UnresolvableNameIsNotSent) {
    const auto outcome = send_once(json_request("POST", "http://quorel-host.invalid/x", "{}", {}));
    ASSERT_TRUE(std::holds_alternative<NotSent>(outcome));
    EXPECT_TRUE(std::get<NotSent>(outcome).description.starts_with("Couldn't resolve host name"))
        << std::get<NotSent>(outcome).description;
}

// The system's TLS checks stay on: a server with a certificate no authority signed is refused
// before any request is made.
TEST(CurlClient, UntrustedCertificateIsNotSent) {
    char folder[] = "/tmp/quorel-tls-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    const std::string make_cert =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost "
        "-addext subjectAltName=DNS:localhost -keyout " +
        dir + "/key.pem -out " + dir + "/cert.pem >/dev/null 2>&1";
    ASSERT_EQ(std::system(make_cert.c_str()), 0);
    httplib::SSLServer server((dir + "/cert.pem").c_str(), (dir + "/key.pem").c_str());
    ASSERT_TRUE(server.is_valid());
    std::atomic<int> served{0};
    server.Post(".*", [&](const httplib::Request&, httplib::Response& response) {
        ++served;
        response.set_content("{}", "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();

    const auto outcome = send_once(
        json_request("POST", "https://localhost:" + std::to_string(port) + "/x", "{}", {}));
    server.stop();
    thread.join();
    std::system(("rm -rf " + dir).c_str());

    ASSERT_TRUE(std::holds_alternative<NotSent>(outcome));
    EXPECT_TRUE(std::get<NotSent>(outcome).description.starts_with("SSL"))
        << std::get<NotSent>(outcome).description;
    EXPECT_EQ(served.load(), 0);
}

TEST(CurlClient, BodyBrokenOffAfterTheStatusLineIsUnreadable) {
    FakeHttpServer server;
    server.reply({502, R"({"partial)", "application/json", true});
    const auto outcome = send_once(json_request("POST", server.base_url() + "/x", "{}", {}));
    ASSERT_TRUE(std::holds_alternative<Response>(outcome));
    const auto& response = std::get<Response>(outcome);
    EXPECT_EQ(response.status, 502);
    ASSERT_FALSE(response.body_readable());
    EXPECT_FALSE(response.body_error->empty());
}

TEST(BodyText, IllFormedUtf8IsReplaced) {
    const Response response{500, std::string{"bad \xff\xfe end \xc3\xa9"}, {}};
    EXPECT_EQ(body_text(response), "bad \uFFFD\uFFFD end \u00e9");
}

}  // namespace
}  // namespace quorel::net
