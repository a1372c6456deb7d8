// The command bridge: argument binding, unknown names, and where commands run and answer.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "bridge/dispatcher.hpp"
#include "commands/host_command_table.hpp"
#include "process/process_json.hpp"

namespace quorel::bridge {
namespace {

using process::ProcessInfo;

struct ReportArgs {
    std::string session_id;
    std::vector<ProcessInfo> processes;
    std::optional<std::string> label;
    std::optional<bool> flag;
};

// A table with one command of each kind, counting how often their bodies run.
struct Fixture {
    CommandTable table;
    std::atomic<int> runs{0};
    std::thread::id ran_on;
    std::optional<ReportArgs> seen;

    Fixture() {
        table.add(make_command(
            "report", Threading::Background,
            [](ArgReader& r) {
                ReportArgs a;
                a.session_id = r.required<std::string>("sessionId");
                a.processes = r.required<std::vector<ProcessInfo>>("processes");
                a.label = r.optional<std::string>("label");
                a.flag = r.optional<bool>("flag");
                return a;
            },
            [this](const ReportArgs& a) {
                ++runs;
                ran_on = std::this_thread::get_id();
                seen = a;
                return Result<std::string>("reported " + std::to_string(a.processes.size()));
            }));
        table.add(make_command(
            "fail_sync", Threading::MainThread, [](ArgReader&) { return 0; },
            [this](int) {
                ++runs;
                ran_on = std::this_thread::get_id();
                return Result<int>(Error{"❌ it failed"});
            }));
        table.add(make_command(
            "throws", Threading::MainThread, [](ArgReader&) { return 0; },
            [](int) -> Result<int> { throw std::runtime_error("library trouble"); }));
    }
};

// Runs tasks on one worker thread and hands outcomes back through a queue that the test's
// "main" thread drains, like the window's event loop.
class ThreadRunner final : public BackgroundRunner {
  public:
    void run(Task task, std::function<void(Outcome)> deliver) override {
        workers_.emplace_back([this, task = std::move(task), deliver = std::move(deliver)] {
            Outcome outcome = task();
            std::lock_guard lock(mutex_);
            inbox_.emplace_back([deliver, outcome] { deliver(outcome); });
            ready_.notify_one();
        });
    }
    // Delivers one finished task's outcome on the calling thread.
    void deliver_one() {
        std::function<void()> next;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return !inbox_.empty(); });
            next = std::move(inbox_.front());
            inbox_.pop_front();
        }
        next();
    }
    ~ThreadRunner() override {
        for (auto& w : workers_) w.join();
    }

  private:
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> inbox_;
};

std::optional<Reply> call_text(Dispatcher& dispatcher, std::string_view name,
                               std::string_view args) {
    std::optional<Reply> reply;
    dispatcher.dispatch_text(name, args, [&](Reply r) { reply = std::move(r); });
    return reply;
}

TEST(ArgumentBinding, FailsBeforeRunningAndNamesCommandAndKey) {
    const struct {
        const char* args;
        const char* mentions;  // besides the command
    } cases[] = {
        {R"({"processes": []})", "key \"sessionId\": missing"},
        {R"({"sessionId": 12, "processes": []})", "key \"sessionId\": expected text, found number"},
        {R"({"sessionId": null, "processes": []})", "key \"sessionId\": expected text, found null"},
        {R"({"sessionId": "S"})", "key \"processes\": missing"},
        {R"({"sessionId": "S", "processes": {"pid": "1", "name": "a"}})",
         "key \"processes\": expected array, found record"},
        {R"({"sessionId": "S", "processes": [{"pid": 42, "name": "a"}]})",
         R"(key "processes": element 0: member "pid": expected text, found number)"},
        {R"({"sessionId": "S", "processes": [{"pid": "1", "name": "a"}, {"pid": "2"}]})",
         R"(key "processes": element 1: missing member "name")"},
        {R"({"sessionId": "S", "processes": [{"pid": "1", "name": "a", "originalName": 5}]})",
         R"(key "processes": element 0: member "originalName": expected text, found number)"},
        {R"({"sessionId": "S", "processes": [{"pid": "1", "name": "a", "product": ["x"]}]})",
         R"(key "processes": element 0: member "product": expected text, found array)"},
        {R"({"sessionId": "S", "processes": ["a"]})",
         "key \"processes\": element 0: expected record, found text"},
        {R"({"sessionId": "S", "processes": [], "label": 3})",
         "key \"label\": expected text, found number"},
        {R"({"sessionId": "S", "processes": [], "flag": "yes"})",
         "key \"flag\": expected boolean, found text"},
        {R"([1, 2])", "expected record, found array"},
        {R"("text")", "expected record, found text"},
        {R"({"sessionId": )", "not valid JSON"},
    };
    for (const auto& c : cases) {
        Fixture f;
        ThreadRunner runner;
        Dispatcher dispatcher(f.table, runner);
        const auto reply = call_text(dispatcher, "report", c.args);
        ASSERT_TRUE(reply.has_value()) << c.args << ": answered at once, without a task";
        EXPECT_FALSE(reply->ok);
        const std::string text = Json::parse(reply->payload_json).get<std::string>();
        EXPECT_NE(text.find("\"report\""), std::string::npos) << text;
        EXPECT_NE(text.find(c.mentions), std::string::npos) << text;
        EXPECT_EQ(f.runs, 0) << c.args;
    }
}

TEST(ArgumentBinding, IgnoresUnnamedMembersAndTakesOptionalOnes) {
    const struct {
        const char* args;
        std::optional<std::string> label;
        std::optional<bool> flag;
    } cases[] = {
        {R"({"sessionId":"S","processes":[{"pid":"7","name":"/bin/x","extra":1}],"other":[1]})",
         std::nullopt, std::nullopt},
        {R"({"sessionId":"S","processes":[{"pid":"7","name":"/bin/x"}],"label":null,"flag":true})",
         std::nullopt, true},
        {R"({"sessionId":"S","processes":[{"name":"/bin/x","pid":"7"}],"label":"L","flag":false})",
         "L", false},
    };
    for (const auto& c : cases) {
        Fixture f;
        ThreadRunner runner;
        Dispatcher dispatcher(f.table, runner);
        std::optional<Reply> reply;
        dispatcher.dispatch_text("report", c.args, [&](Reply r) { reply = std::move(r); });
        runner.deliver_one();
        ASSERT_TRUE(reply.has_value());
        EXPECT_TRUE(reply->ok) << reply->payload_json;
        EXPECT_EQ(reply->payload_json, "\"reported 1\"");
        ASSERT_TRUE(f.seen.has_value());
        EXPECT_EQ(f.seen->session_id, "S");
        EXPECT_EQ(f.seen->processes, (std::vector<ProcessInfo>{{"7", "/bin/x"}}));
        EXPECT_EQ(f.seen->label, c.label);
        EXPECT_EQ(f.seen->flag, c.flag);
    }
}

TEST(ArgumentBinding, ProcessRecordsKeepTheirVersionIdentityWhenGiven) {
    const struct {
        const char* process;
        ProcessInfo expected;
    } cases[] = {
        {R"({"pid":"7","name":"c:\\x\\notes.exe","originalName":"cluely.exe","product":"Cluely"})",
         {"7", "c:\\x\\notes.exe", "cluely.exe", "Cluely"}},
        {R"({"pid":"7","name":"/bin/x","originalName":null})", {"7", "/bin/x"}},
        {R"({"pid":"7","name":"","product":""})", {"7", "", std::nullopt, ""}},
    };
    for (const auto& c : cases) {
        Fixture f;
        ThreadRunner runner;
        Dispatcher dispatcher(f.table, runner);
        const std::string args =
            std::string(R"({"sessionId":"S","processes":[)") + c.process + "]}";
        std::optional<Reply> reply;
        dispatcher.dispatch_text("report", args, [&](Reply r) { reply = std::move(r); });
        runner.deliver_one();
        ASSERT_TRUE(reply.has_value());
        EXPECT_TRUE(reply->ok) << reply->payload_json;
        ASSERT_TRUE(f.seen.has_value());
        EXPECT_EQ(f.seen->processes, std::vector<ProcessInfo>{c.expected}) << c.process;
    }
}

TEST(Dispatch, UnknownNamesFailNamingTheCommandAndRunNothing) {
    Fixture f;
    ThreadRunner runner;
    Dispatcher dispatcher(f.table, runner);
    for (const char* name :
         {"nope", "Report", "report ", "", "join_video_session_and_start_monitoring"}) {
        const auto reply = call_text(dispatcher, name, "{}");
        ASSERT_TRUE(reply.has_value()) << name;
        EXPECT_FALSE(reply->ok);
        EXPECT_EQ(Json::parse(reply->payload_json),
                  "unknown command \"" + std::string(name) + "\"");
    }
    EXPECT_EQ(f.runs, 0);
}

TEST(Dispatch, MainThreadCommandsAnswerInsideTheCall) {
    Fixture f;
    ThreadRunner runner;
    Dispatcher dispatcher(f.table, runner);
    // No argument record at all is the same as an empty one.
    for (const char* args : {"", "{}", "null"}) {
        const auto reply = call_text(dispatcher, "fail_sync", args);
        ASSERT_TRUE(reply.has_value());
        EXPECT_FALSE(reply->ok);
        EXPECT_EQ(Json::parse(reply->payload_json), "❌ it failed");
        EXPECT_EQ(f.ran_on, std::this_thread::get_id());
    }
    const auto thrown = call_text(dispatcher, "throws", "{}");
    ASSERT_TRUE(thrown.has_value());
    EXPECT_FALSE(thrown->ok);
    EXPECT_EQ(Json::parse(thrown->payload_json), "command \"throws\" failed: library trouble");
}

TEST(Dispatch, BackgroundCommandsRunOffTheCallingThreadAndAnswerOnIt) {
    Fixture f;
    ThreadRunner runner;
    Dispatcher dispatcher(f.table, runner);
    std::vector<std::pair<std::thread::id, std::string>> replies;
    for (int i = 0; i < 2; ++i) {  // two calls in flight at once
        dispatcher.dispatch_text(
            "report", R"({"sessionId":"S","processes":[]})", [&](const Reply& r) {
                replies.emplace_back(std::this_thread::get_id(), r.payload_json);
            });
    }
    EXPECT_TRUE(replies.empty()) << "nothing is answered before the tasks finish";
    runner.deliver_one();
    runner.deliver_one();
    ASSERT_EQ(replies.size(), 2u);
    for (const auto& [thread, payload] : replies) {
        EXPECT_EQ(thread, std::this_thread::get_id());
        EXPECT_EQ(payload, "\"reported 0\"");
    }
    EXPECT_NE(f.ran_on, std::this_thread::get_id());
    EXPECT_EQ(f.runs, 2);
}

TEST(Dispatch, AnswersStayValidJsonForAnyBytes) {
    const Reply ok = to_reply(Json("bad \xff byte"));
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(Json::parse(ok.payload_json), "bad \xEF\xBF\xBD byte");
    const Reply failed = to_reply(Error{"\xc3"});
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(Json::parse(failed.payload_json), "\xEF\xBF\xBD");
}

TEST(CommandTable, NamesAreUniqueAndTheHostTableHasItsCommands) {
    CommandTable table;
    table.add(Command{"x", Threading::MainThread, nullptr});
    EXPECT_THROW(table.add(Command{"x", Threading::Background, nullptr}), std::logic_error);

    const CommandTable host = commands::host_command_table();
    const struct {
        const char* name;
        Threading threading;
    } expected[] = {
        {"list_processes", Threading::MainThread},
        {"join_session_and_start_monitoring", Threading::Background},
        {"update_candidate_processes", Threading::Background},
        {"analyze_processes_with_ai", Threading::Background},
        {"send_invite_email", Threading::Background},
        {"create_video_room", Threading::Background},
    };
    EXPECT_EQ(host.names().size(), std::size(expected));
    for (const auto& e : expected) {
        const Command* command = host.find(e.name);
        ASSERT_NE(command, nullptr) << e.name;
        EXPECT_EQ(command->threading, e.threading) << e.name;
    }
}

}  // namespace
}  // namespace quorel::bridge
