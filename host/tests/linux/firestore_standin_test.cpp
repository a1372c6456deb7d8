// The writes against the local Firestore stand-in. Runs when QUOREL_FIRESTORE_STANDIN_URL names
// a running stand-in (scripts/test.d starts one); skipped otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <nlohmann/json.hpp>
#include <random>

#include "commands/cloud_commands.hpp"

namespace quorel::commands {
namespace {

using Json = nlohmann::json;
using process::ProcessInfo;

class FirestoreStandIn : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* url = std::getenv("QUOREL_FIRESTORE_STANDIN_URL");
        if (url == nullptr || *url == '\0') GTEST_SKIP() << "no Firestore stand-in running";
        context = CloudContext{net::system_client_factory(), [] { return clock_now(); },
                               [] { return kSnapshot; }, firestore::Config{url, "demo-quorel"},
                               functions::Config{}};
        std::random_device seed;
        std::mt19937_64 random(seed());
        session_id = "host" + std::to_string(random() % 100000000);
    }

    static firestore::Instant clock_now() {
        return firestore::Instant{std::chrono::system_clock::now()};
    }

    std::string document_url() const {
        return firestore::session_document_url(context.firestore, session_id);
    }

    // The stored document's fields, or null when there is none.
    Json read_fields() const {
        const auto outcome = context.make_client()->send({"GET", document_url(), {}, ""});
        const auto& response = std::get<net::Response>(outcome);
        if (response.status == 404) return nullptr;
        EXPECT_EQ(response.status, 200) << response.body;
        return Json::parse(response.body).value("fields", Json::object());
    }

    static std::vector<std::string> names_of(const Json& fields) {
        std::vector<std::string> names;
        for (const auto& [name, value] : fields.items()) names.push_back(name);
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::vector<std::string> pids_of(const Json& fields) {
        std::vector<std::string> pids;
        for (const auto& value :
             fields["candidateProcesses"]["arrayValue"].value("values", Json::array())) {
            pids.push_back(value["mapValue"]["fields"]["pid"]["stringValue"]);
        }
        return pids;
    }

    inline static const std::vector<ProcessInfo> kSnapshot = {{"1", "/sbin/init"},
                                                              {"77", "c:\\x \"q\"\\caf\u00e9.exe"}};
    CloudContext context;
    std::string session_id;
};

TEST_F(FirestoreStandIn, JoinOnAMissingDocumentCreatesItWithTheFiveFieldsOnly) {
    ASSERT_TRUE(read_fields().is_null());
    const auto joined = join_session_and_start_monitoring(context, {session_id, "uid-1", {}});
    ASSERT_TRUE(joined.ok()) << joined.error().message;

    const Json fields = read_fields();
    EXPECT_EQ(names_of(fields),
              (std::vector<std::string>{"candidateJoined", "candidateJoinedAt",
                                        "candidateProcesses", "candidateUserId", "lastUpdate"}));
    EXPECT_EQ(fields["candidateJoined"], (Json{{"booleanValue", true}}));
    EXPECT_EQ(fields["candidateUserId"], (Json{{"stringValue", "uid-1"}}));
    EXPECT_EQ(fields["candidateJoinedAt"], fields["lastUpdate"]);
    EXPECT_EQ(fields["candidateProcesses"]["arrayValue"]["values"][1]["mapValue"]["fields"]["name"],
              (Json{{"stringValue", kSnapshot[1].name}}));
    EXPECT_EQ(pids_of(fields), (std::vector<std::string>{"1", "77"}));

    // A second join overwrites the candidate's fields.
    ASSERT_TRUE(join_session_and_start_monitoring(context, {session_id, "uid-2", {}}).ok());
    EXPECT_EQ(read_fields()["candidateUserId"], (Json{{"stringValue", "uid-2"}}));
}

TEST_F(FirestoreStandIn, ReportsReplaceTheListAndLeaveOtherFieldsAlone) {
    // A session document as the interviewer's page would have stored it.
    const Json seeded = {
        {"fields",
         {{"status", {{"stringValue", "active"}}},
          {"userId", {{"stringValue", "owner"}}},
          {"candidateProcesses", {{"arrayValue", {{"values", {{{"stringValue", "old"}}}}}}}}}}};
    const auto seeded_outcome = context.make_client()->send(
        {"PATCH", document_url(), {{"Content-Type", "application/json"}}, seeded.dump()});
    ASSERT_EQ(std::get<net::Response>(seeded_outcome).status, 200);

    const auto report = [this](const std::vector<ProcessInfo>& processes) {
        return std::async(std::launch::async, [this, processes] {
            return update_candidate_processes(context, {session_id, processes, {}});
        });
    };
    auto first = report({{"10", "a"}});
    auto second = report({{"20", "b"}, {"21", "c"}});
    for (auto* pending : {&first, &second}) {
        const auto result = pending->get();
        EXPECT_TRUE(result.ok()) << result.error().message;
    }
    Json fields = read_fields();
    EXPECT_EQ(fields["status"], (Json{{"stringValue", "active"}}));
    EXPECT_EQ(fields["userId"], (Json{{"stringValue", "owner"}}));
    EXPECT_EQ(fields["lastUpdate"], fields["candidateLastSeen"]);
    const auto pids = pids_of(fields);
    EXPECT_TRUE(pids == std::vector<std::string>{"10"} ||
                pids == (std::vector<std::string>{"20", "21"}))
        << fields.dump();

    const std::string seen_before = fields["candidateLastSeen"]["timestampValue"];
    ASSERT_TRUE(update_candidate_processes(context, {session_id, {}, {}}).ok());
    fields = read_fields();
    EXPECT_TRUE(pids_of(fields).empty()) << fields.dump();
    EXPECT_TRUE(fields.contains("candidateProcesses"));
    EXPECT_GE(std::string{fields["candidateLastSeen"]["timestampValue"]}, seen_before);
    EXPECT_EQ(fields["status"], (Json{{"stringValue", "active"}}));
}

}  // namespace
}  // namespace quorel::commands
