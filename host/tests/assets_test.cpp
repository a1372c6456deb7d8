// The embedded-asset rules shared by both windows: lookup with fallback, content types, the CSP.

#include <gtest/gtest.h>

#include <string>

#include "assets/asset_content.hpp"
#include "assets/asset_lookup.hpp"
#include "assets/content_security_policy.hpp"

namespace quorel::assets {
namespace {

constexpr unsigned char kDummy[] = {0};
const Asset kTable[] = {
    {"/index.html", kDummy}, {"/logo.png", kDummy},        {"/assets/index-Ab12.js", kDummy},
    {"/about.html", kDummy}, {"/docs/index.html", kDummy}, {"/a b.txt", kDummy},
    {"/docs.html", kDummy},  {"/%41.txt", kDummy},
};

TEST(AssetLookup, FollowsTheFallbackOrder) {
    const struct {
        const char* path;
        const char* key;
    } cases[] = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/index.html", "/index.html"},
        {"/logo.png", "/logo.png"},
        {"/logo.png/", "/logo.png"},  // one trailing "/" dropped
        {"/assets/index-Ab12.js", "/assets/index-Ab12.js"},
        {"/about", "/about.html"},  // name + ".html"
        {"/docs/", "/docs.html"},   // ".html" is tried before "/index.html"
        {"/docs/index", "/docs/index.html"},
        {"/a%20b.txt", "/a b.txt"},                // percent-decoded
        {"/%2541.txt", "/%41.txt"},                // decoded once only
        {"/monitor/Ab3dE6gH9jK1", "/index.html"},  // client-side route
        {"/monitor/Ab3dE6gH9jK1/", "/index.html"},
        {"/Logo.png", "/index.html"},  // keys are case-sensitive
        {"/../index.html", "/index.html"},
        {"//", "/index.html"},
    };
    for (const auto& c : cases) {
        const Asset* asset = find_asset(kTable, c.path);
        ASSERT_NE(asset, nullptr) << c.path;
        EXPECT_EQ(asset->key, c.key) << c.path;
    }
}

TEST(AssetLookup, TriesEachCandidateBeforeTheNext) {
    const Asset without_index[] = {{"/docs/index.html", kDummy}, {"/logo.png", kDummy}};
    EXPECT_EQ(find_asset(without_index, "/docs")->key, "/docs/index.html");
    EXPECT_EQ(find_asset(without_index, "/nothing"), nullptr);  // no index.html to fall back to
    EXPECT_EQ(find_asset({}, "/"), nullptr);
}

TEST(AssetLookup, PercentDecoding) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "plain"}, {"%41%62", "Ab"}, {"%c3%A9", "\xc3\xa9"}, {"100%", "100%"},
        {"%4", "%4"},       {"%zz", "%zz"},   {"%%41", "%A"},         {"a%2Fb", "a/b"},
    };
    for (const auto& c : cases) EXPECT_EQ(percent_decode(c.in), c.out) << c.in;
}

TEST(AssetContent, TypeFromNameThenContent) {
    const struct {
        const char* name;
        std::string bytes;
        const char* type;
    } cases[] = {
        {"/index.html", "<!doctype html>", "text/html"},
        {"/assets/index-1.js", "export {}", "text/javascript"},
        {"/assets/style-1.css", "body{}", "text/css"},
        {"/logo.png", "\x89PNG\r\n\x1a\n", "image/png"},
        {"/LOGO.PNG", "", "image/png"},
        {"/placeholder.jpg", "\xff\xd8\xff", "image/jpeg"},
        {"/placeholder.svg", "<svg/>", "image/svg+xml"},
        {"/app.webmanifest", "{}", "application/manifest+json"},
        {"/noext", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "image/png"},
        {"/noext", "\xff\xd8\xff\xe0", "image/jpeg"},
        {"/noext", "  <!DOCTYPE HTML><html>", "text/html"},
        {"/noext", "<?xml version=\"1.0\"?><svg></svg>", "image/svg+xml"},
        {"/noext", "just words\n", "text/plain"},
        {"/noext", std::string("\x01\x02\x03", 3), "application/octet-stream"},
        {"/dir.v2/noext", "plain", "text/plain"},  // a dot in a folder is no extension
        {"/file.unknownext", "GIF89a...", "image/gif"},
    };
    for (const auto& c : cases) EXPECT_EQ(content_type(c.name, c.bytes), c.type) << c.name;
}

TEST(ContentSecurityPolicy, ExactProductionPolicyAndLocalExtras) {
    EXPECT_EQ(content_security_policy("daily.co", ""),
              "default-src 'self' blob: data: filesystem: https://*; "
              "script-src 'self' 'unsafe-inline' 'unsafe-eval' https://*; "
              "frame-src 'self' blob: data: https://*.daily.co;");
    EXPECT_EQ(content_security_policy("video.example", "  http://127.0.0.1:* http://localhost:* "),
              "default-src 'self' blob: data: filesystem: https://* http://127.0.0.1:* "
              "http://localhost:*; "
              "script-src 'self' 'unsafe-inline' 'unsafe-eval' https://* http://127.0.0.1:* "
              "http://localhost:*; "
              "frame-src 'self' blob: data: https://*.video.example http://127.0.0.1:* "
              "http://localhost:*;");
}

TEST(ContentSecurityPolicy, MetaTagGoesFirstIntoHead) {
    const std::string meta =
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'self' "
        "&quot;x&quot;;\">";
    const std::string policy = "default-src 'self' \"x\";";
    const struct {
        const char* html;
        std::string expected;
    } cases[] = {
        {"<!doctype html><html><head><title>Q</title></head></html>",
         "<!doctype html><html><head>" + meta + "<title>Q</title></head></html>"},
        {"<HTML><HEAD lang=\"en\">\n<meta charset=\"UTF-8\"></HEAD>",
         "<HTML><HEAD lang=\"en\">" + meta + "\n<meta charset=\"UTF-8\"></HEAD>"},
        {"<html><header></header><head></head>",
         "<html><header></header><head>" + meta + "</head>"},
        {"<!DOCTYPE html><body>x</body>", "<!DOCTYPE html>" + meta + "<body>x</body>"},
        {"<p>fragment</p>", meta + "<p>fragment</p>"},
    };
    for (const auto& c : cases) EXPECT_EQ(insert_csp_meta(c.html, policy), c.expected) << c.html;
}

}  // namespace
}  // namespace quorel::assets
