// The engine-neutral page rules both windows follow: origin confinement, new windows and media
// permission, the asset responder, the bridge entry script and the web-message checks.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "asset_fixture.hpp"
#include "build_config.hpp"
#include "page/app_origin.hpp"
#include "page/asset_responder.hpp"
#include "page/bridge_script.hpp"
#include "page/page_policy.hpp"
#include "page/url_parts.hpp"
#include "page/web_message.hpp"

namespace quorel::page {
namespace {

const bool kLocalBuild = !config::kCspExtraSources.empty();

TEST(PageUrl, Parts) {
    const struct {
        const char* url;
        bool ok;
        const char* scheme;
        const char* host;
        int port;
        const char* path;
    } cases[] = {
        {"app://quorel/", true, "app", "quorel", -1, "/"},
        {"APP://Quorel/monitor/Ab3?x=1#y", true, "app", "quorel", -1, "/monitor/Ab3"},
        {"https://user:pw@Room.daily.co:8443/call", true, "https", "room.daily.co", 8443, "/call"},
        {"http://[::1]:5173", true, "http", "[::1]", 5173, ""},
        {"https://example.com?q=/x", true, "https", "example.com", -1, ""},
        {"https://a.b@evil.com/", true, "https", "evil.com", -1, "/"},
        {"about:blank", false, "", "", -1, ""},
        {"javascript:alert(1)", false, "", "", -1, ""},
        {"/relative/path", false, "", "", -1, ""},
        {"https://host:99999/", false, "", "", -1, ""},
        {"https://host:8x/", false, "", "", -1, ""},
        {"1http://host/", false, "", "", -1, ""},
    };
    for (const auto& c : cases) {
        const auto parts = parse_url(c.url);
        ASSERT_EQ(parts.has_value(), c.ok) << c.url;
        if (!parts) continue;
        EXPECT_EQ(parts->scheme, c.scheme) << c.url;
        EXPECT_EQ(parts->host, c.host) << c.url;
        EXPECT_EQ(parts->port, c.port) << c.url;
        EXPECT_EQ(parts->path, c.path) << c.url;
    }
}

TEST(PagePolicy, MainFrameStaysOnTheAppOrigin) {
    if (!config::kDevServerUrl.empty()) GTEST_SKIP() << "built for a development server";
    using enum Navigation;
    const struct {
        const char* url;
        bool main_frame;
        bool user_initiated;
        Navigation expected;
    } cases[] = {
        {"app://quorel/", true, false, Allow},
        {"app://quorel/monitor/Ab3dE6gH9jK1", true, true, Allow},
        {"APP://QUOREL/dashboard", true, false, Allow},
        {"https://docs.example.com/help", true, true, OpenInBrowser},  // a followed link
        {"https://docs.example.com/help", true, false, Block},  // a script or redirect: no browser
        {"http://example.com/", true, true, Block},
        {"app://quorel.evil/", true, true, Block},
        {"app://quorel:8080/", true, true, Block},
        {"file:///etc/passwd", true, true, Block},
        {"javascript:alert(1)", true, true, Block},
        {"data:text/html,<p>x</p>", true, true, Block},
        {"https://room.daily.co/abc", false, false, Allow},  // sub-frames: the CSP decides
        {"about:blank", false, false, Allow},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decide_navigation(c.url, c.main_frame, c.user_initiated), c.expected) << c.url;
    }
}

TEST(PagePolicy, NewWindowsGoToTheSystemBrowser) {
    using enum Navigation;
    const struct {
        const char* url;
        Navigation expected;
    } cases[] = {
        {"https://quorel.daily.co/room-1", OpenInBrowser},
        {"https://example.com/", OpenInBrowser},
        {"HTTPS://Example.com/a?b#c", OpenInBrowser},
        {"http://example.com/", Block},
        {"http://127.0.0.1:8092/room-1", kLocalBuild ? OpenInBrowser : Block},
        {"http://localhost:8092/room-1", kLocalBuild ? OpenInBrowser : Block},
        {"http://127.0.0.2:8092/room-1", Block},
        {"app://quorel/", Block},
        {"file:///C:/Windows/system32/calc.exe", Block},
        {"javascript:alert(1)", Block},
        {"about:blank", Block},
        {"", Block},
    };
    for (const auto& c : cases) EXPECT_EQ(decide_new_window(c.url), c.expected) << c.url;
}

TEST(PagePolicy, CameraAndMicrophoneOnlyForTheVideoService) {
    ASSERT_EQ(config::kVideoDomain, "daily.co");
    const struct {
        const char* origin;
        bool granted;
    } cases[] = {
        {"https://quorel.daily.co", true},
        {"https://a.b.daily.co:443", true},
        {"https://daily.co", false},  // sub-domains only
        {"https://evildaily.co", false},
        {"https://daily.co.evil.com", false},
        {"http://quorel.daily.co", false},
        {"app://quorel", false},
        {"https://example.com", false},
        {"http://127.0.0.1:8092", kLocalBuild},
        {"http://localhost:8092", kLocalBuild},
        {"https://127.0.0.1", false},
        {"not a url", false},
    };
    for (const auto& c : cases) EXPECT_EQ(grant_media_capture(c.origin), c.granted) << c.origin;
}

class AssetResponderTest : public ::testing::Test {
  protected:
    const std::string index_ = "<!doctype html><html><head><title>Q</title></head></html>";
    const std::string png_ = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    std::vector<unsigned char> index_bytes_ = testing::compress_asset(index_);
    std::vector<unsigned char> png_bytes_ = testing::compress_asset(png_);
    const unsigned char corrupt_[4] = {0xde, 0xad, 0xbe, 0xef};
    const assets::Asset table_[3] = {
        {"/index.html", index_bytes_}, {"/logo.png", png_bytes_}, {"/broken.js", corrupt_}};
};

TEST_F(AssetResponderTest, ServesEntriesWithTypeAndPolicy) {
    const std::string policy = "default-src 'self';";
    for (const char* path :
         {"/", "/index.html", "/monitor/Ab3dE6gH9jK1", "/monitor/Ab3dE6gH9jK1/"}) {
        const AssetResponse header =
            respond_to_asset_request(table_, path, policy, CspDelivery::Header);
        EXPECT_EQ(header.status, 200) << path;
        EXPECT_EQ(header.content_type, "text/html") << path;
        EXPECT_EQ(header.body, index_) << path;
        EXPECT_EQ(header.csp_header, policy) << path;
    }
    const AssetResponse meta = respond_to_asset_request(table_, "/", policy, CspDelivery::MetaTag);
    EXPECT_EQ(meta.csp_header, "");
    EXPECT_NE(meta.body.find("<head><meta http-equiv=\"Content-Security-Policy\" "
                             "content=\"default-src 'self';\">"),
              std::string::npos)
        << meta.body;

    const AssetResponse logo =
        respond_to_asset_request(table_, "/logo.png", policy, CspDelivery::Header);
    EXPECT_EQ(logo.status, 200);
    EXPECT_EQ(logo.content_type, "image/png");
    EXPECT_EQ(logo.body, png_);
    EXPECT_EQ(logo.csp_header, "");  // only HTML documents carry the policy
}

TEST_F(AssetResponderTest, MissingAndDamagedEntries) {
    const AssetResponse broken =
        respond_to_asset_request(table_, "/broken.js", "p", CspDelivery::Header);
    EXPECT_EQ(broken.status, 500);
    EXPECT_EQ(broken.content_type, "");
    const assets::Asset no_index[] = {{"/logo.png", png_bytes_}};
    const AssetResponse missing =
        respond_to_asset_request(no_index, "/nothing", "p", CspDelivery::Header);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.reason, "Not Found");
    EXPECT_EQ(respond_to_asset_request({}, "/", "p", CspDelivery::Header).status, 404);
}

TEST(PageBridgeScript, TransportAndPreludeStayInsideTheScriptsScope) {
    const std::string script =
        bridge_entry_script("function (settle, ready) { T(); }", "var lib = 1;\n");
    ASSERT_EQ(script.rfind("(function () {\nvar lib = 1;\n", 0), 0u) << script;
    EXPECT_NE(script.find("(function (settle, ready) { T(); })(settle, function (sender)"),
              std::string::npos);
    EXPECT_EQ(script.find("TRANSPORT"), std::string::npos);
    EXPECT_TRUE(script.ends_with("\n})();\n"));
    EXPECT_NE(script.find("\"__QUOREL_HOST__\""), std::string::npos);
}

TEST(PageWebMessage, OnlyTheAppsMainFrameIsHeard) {
    if (!config::kDevServerUrl.empty()) GTEST_SKIP() << "built for a development server";
    using Kind = WebMessageVerdict::Kind;
    const std::string app = start_url() + "dashboard";
    const std::string call = R"({"id":"k:1","command":"list_processes","args":"{\"a\":1}"})";
    const struct {
        const char* what;
        std::string source;
        bool main_frame;
        std::string message;
        Kind kind;
        const char* error_part;  // for Refuse
    } cases[] = {
        {"well-formed", app, true, call, Kind::Call, ""},
        {"no arguments", app, true, R"({"id":"k:2","command":"list_processes"})", Kind::Call, ""},
        {"another origin", "https://evil.example/", true, call, Kind::Ignore, ""},
        {"a look-alike origin", "app://quorel.evil/", true, call, Kind::Ignore, ""},
        {"a sub-frame of our origin", app, false, call, Kind::Ignore, ""},
        {"not JSON", app, true, "{oops", Kind::Ignore, ""},
        {"not an object", app, true, R"(["k:1","list_processes"])", Kind::Ignore, ""},
        {"no id", app, true, R"({"command":"list_processes"})", Kind::Ignore, ""},
        {"id not text", app, true, R"({"id":7,"command":"list_processes"})", Kind::Ignore, ""},
        {"no command", app, true, R"({"id":"k:3"})", Kind::Refuse, "command name must be text"},
        {"command not text", app, true, R"({"id":"k:4","command":1})", Kind::Refuse,
         "command name must be text"},
        {"arguments not text", app, true, R"({"id":"k:5","command":"x","args":{"a":1}})",
         Kind::Refuse, "\"x\": the arguments must be JSON text"},
    };
    for (const auto& c : cases) {
        const WebMessageVerdict verdict = check_web_message(c.source, c.main_frame, c.message);
        EXPECT_EQ(verdict.kind, c.kind) << c.what;
        if (c.kind == Kind::Refuse) {
            EXPECT_NE(verdict.error.find(c.error_part), std::string::npos)
                << c.what << ": " << verdict.error;
            EXPECT_FALSE(verdict.id.empty()) << c.what;
        }
    }
    const WebMessageVerdict ok = check_web_message(app, true, call);
    EXPECT_EQ(ok.id, "k:1");
    EXPECT_EQ(ok.command, "list_processes");
    EXPECT_EQ(ok.args_json, R"({"a":1})");
    EXPECT_EQ(check_web_message(app, true, R"({"id":"k:2","command":"c"})").args_json, "");
}

TEST(PageWebMessage, ReplyCarriesIdOutcomeAndPayload) {
    const auto reply = nlohmann::json::parse(
        web_message_reply("k:9", bridge::Reply{false, R"("unknown command \"nope\"")"}));
    EXPECT_EQ(reply["id"], "k:9");
    EXPECT_EQ(reply["ok"], false);
    EXPECT_EQ(reply["payload"], R"("unknown command \"nope\"")");
}

}  // namespace
}  // namespace quorel::page
