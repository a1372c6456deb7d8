#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "firestore/rest_writer.hpp"
#include "net/json_request.hpp"

namespace quorel::firestore {
namespace {

using namespace std::chrono;
using process::ProcessInfo;

const Config kConfig{"https://firestore.example.test", "demo-quorel"};
const Instant kInstant = Instant{sys_days{2025y / March / 7}} + 13h + 4min + 5s + 120ms;

TEST(TypedValues, EncodeEachKindAsOneTypedMember) {
    const struct {
        const char* name;
        TypedValue value;
        const char* json;
    } cases[] = {
        {"true", boolean_value(true), R"({"booleanValue":true})"},
        {"false", boolean_value(false), R"({"booleanValue":false})"},
        {"text", string_value("a\"b\\c\u00e9\U0001F600"), R"({"stringValue":"a\"b\\cé😀"})"},
        {"instant", timestamp_value(kInstant),
         R"({"timestampValue":"2025-03-07T13:04:05.120+00:00"})"},
        {"empty list", array_value({}), R"({"arrayValue":{"values":[]}})"},
        {"empty process list", process_list_value({}), R"({"arrayValue":{"values":[]}})"},
        {"process", process_value({"42", "c:\\tools\\x.exe"}),
         R"({"mapValue":{"fields":{"pid":{"stringValue":"42"},"name":{"stringValue":"c:\\tools\\x.exe"}}}})"},
        {"process with its version identity",
         process_value({"42", "c:\\tools\\notes.exe", "cluely.exe", "Cluely"}),
         R"({"mapValue":{"fields":{"pid":{"stringValue":"42"},"name":{"stringValue":"c:\\tools\\notes.exe"},)"
         R"("originalName":{"stringValue":"cluely.exe"},"product":{"stringValue":"Cluely"}}}})"},
        {"process with a product only", process_value({"7", "", std::nullopt, "Tool"}),
         R"({"mapValue":{"fields":{"pid":{"stringValue":"7"},"name":{"stringValue":""},)"
         R"("product":{"stringValue":"Tool"}}}})"},
        {"process list keeps order and duplicates",
         process_list_value({{"9", "b"}, {"1", "a"}, {"9", "b"}}),
         R"({"arrayValue":{"values":[)"
         R"({"mapValue":{"fields":{"pid":{"stringValue":"9"},"name":{"stringValue":"b"}}}},)"
         R"({"mapValue":{"fields":{"pid":{"stringValue":"1"},"name":{"stringValue":"a"}}}},)"
         R"({"mapValue":{"fields":{"pid":{"stringValue":"9"},"name":{"stringValue":"b"}}}}]}})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.dump(), c.json) << c.name;
}

TEST(SessionWriteRequest, PatchesTheDocumentWithTheMaskInFieldOrder) {
    const std::vector<Field> fields = {
        {"candidateProcesses", process_list_value({{"7", "/usr/bin/zsh"}})},
        {"lastUpdate", timestamp_value(kInstant)},
        {"candidateLastSeen", timestamp_value(kInstant)},
    };
    const net::Request request = session_write_request(kConfig, "Ab3De6Gh9Jk2", fields, {});
    EXPECT_EQ(request.method, "PATCH");
    EXPECT_EQ(request.url,
              "https://firestore.example.test/v1/projects/demo-quorel/databases/(default)/"
              "documents/sessionJoins/Ab3De6Gh9Jk2"
              "?updateMask.fieldPaths=candidateProcesses&updateMask.fieldPaths=lastUpdate"
              "&updateMask.fieldPaths=candidateLastSeen");
    EXPECT_EQ(request.headers, (std::vector<net::Header>{{"Content-Type", "application/json"}}));
    EXPECT_EQ(request.body,
              R"({"fields":{"candidateProcesses":{"arrayValue":{"values":[{"mapValue":{"fields":)"
              R"({"pid":{"stringValue":"7"},"name":{"stringValue":"/usr/bin/zsh"}}}}]}},)"
              R"("lastUpdate":{"timestampValue":"2025-03-07T13:04:05.120+00:00"},)"
              R"("candidateLastSeen":{"timestampValue":"2025-03-07T13:04:05.120+00:00"}}})");
}

TEST(SessionWriteRequest, BearerHeaderOnlyWithAUsableToken) {
    const struct {
        std::optional<std::string> token;
        bool sent;
    } cases[] = {
        {std::nullopt, false},
        {std::string{}, false},
        {std::string{"eyJhbGciOi.payload.sig"}, true},
        {std::string{"tok\r\nX-Injected: 1"}, false},
    };
    for (const auto& c : cases) {
        const auto request = session_write_request(
            kConfig, "s", {{"lastUpdate", timestamp_value(kInstant)}}, c.token);
        std::vector<net::Header> expected = {{"Content-Type", "application/json"}};
        if (c.sent) expected.emplace_back("Authorization", "Bearer " + *c.token);
        EXPECT_EQ(request.headers, expected) << c.token.value_or("<absent>");
    }
}

TEST(SessionWriteRequest, SessionIdStaysOneDocumentSegment) {
    const struct {
        const char* id;
        const char* tail;
    } cases[] = {
        {"Ab3De6Gh9Jk2", "sessionJoins/Ab3De6Gh9Jk2?"},
        {"a-b_c~d", "sessionJoins/a-b_c~d?"},
        {"../../users/x", "sessionJoins/%2E%2E%2F%2E%2E%2Fusers%2Fx?"},
        {"x?updateMask.fieldPaths=status#",
         "sessionJoins/x%3FupdateMask%2EfieldPaths%3Dstatus%23?"},
        {"caf\u00e9 1", "sessionJoins/caf%C3%A9%201?"},
    };
    for (const auto& c : cases) {
        const auto request =
            session_write_request(kConfig, c.id, {{"lastUpdate", boolean_value(true)}}, {});
        EXPECT_NE(request.url.find(std::string{"/documents/"} + c.tail), std::string::npos)
            << request.url;
    }
}

TEST(SessionWriteRequest, IllFormedTextIsReplacedNotThrown) {
    const auto request = session_write_request(
        kConfig, "s", {{"candidateUserId", string_value("u\xff")}}, std::nullopt);
    EXPECT_EQ(request.body, "{\"fields\":{\"candidateUserId\":{\"stringValue\":\"u\uFFFD\"}}}");
}

}  // namespace
}  // namespace quorel::firestore
