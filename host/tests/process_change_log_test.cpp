// Start and end events from a stream of snapshots, and the list_processes answer built on them.

#include "process/process_change_log.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "bridge/dispatcher.hpp"
#include "commands/host_command_table.hpp"
#include "process/process_sampler.hpp"

namespace quorel::process {
namespace {

using namespace std::chrono_literals;
using Clock = ProcessChangeLog::Clock;

const ProcessInfo kShell{"10", "/bin/sh"};
const ProcessInfo kEditor{"20", "/usr/bin/vim"};
const ProcessInfo kTool{"30", "c:\\x\\notes.exe", "cluely.exe", "Cluely"};
const ProcessInfo kReused{"30", "/usr/bin/other"};  // same ID, another executable

TEST(ProcessChangeLog, ReportsStartsAndEndsBetweenReads) {
    const Clock::time_point t0{};
    ProcessChangeLog log;
    log.observe({kShell, kEditor}, t0);
    // What ran before the first snapshot has no start event.
    ProcessChanges first = log.since(std::nullopt);
    EXPECT_EQ(first.processes, (std::vector<ProcessInfo>{kShell, kEditor}));
    EXPECT_TRUE(first.started.empty());
    EXPECT_TRUE(first.ended.empty());

    // A tool lives 400 ms between two reads; the editor ends, its start unknown.
    log.observe({kShell, kEditor, kTool}, t0 + 250ms);
    log.observe({kShell, kTool}, t0 + 500ms);
    log.observe({kShell}, t0 + 650ms);
    ProcessChanges second = log.since(first.cursor);
    EXPECT_EQ(second.processes, std::vector<ProcessInfo>{kShell});
    EXPECT_EQ(second.started, std::vector<ProcessInfo>{kTool});
    EXPECT_EQ(second.ended, (std::vector<EndedProcess>{{kEditor, std::nullopt}, {kTool, 400}}));

    // Nothing new since: empty events, same cursor.
    ProcessChanges third = log.since(second.cursor);
    EXPECT_TRUE(third.started.empty());
    EXPECT_TRUE(third.ended.empty());
    EXPECT_EQ(third.cursor, second.cursor);

    // Two readers keep their own place: the first one's old cursor still sees it all.
    EXPECT_EQ(log.since(first.cursor).ended.size(), 2u);
    // A cursor this log never handed out, or garbage, gives everything kept.
    EXPECT_EQ(log.since(std::string("999999")).ended.size(), 2u);
    EXPECT_EQ(log.since(std::string("x1")).started.size(), 1u);
}

TEST(ProcessChangeLog, AReusedIdWithAnotherExecutableIsAnotherProcess) {
    const Clock::time_point t0{};
    ProcessChangeLog log;
    log.observe({kShell}, t0);
    log.observe({kShell, kTool}, t0 + 250ms);
    const auto cursor = log.since(std::nullopt).cursor;
    log.observe({kShell, kReused}, t0 + 500ms);
    const ProcessChanges changes = log.since(cursor);
    EXPECT_EQ(changes.started, std::vector<ProcessInfo>{kReused});
    EXPECT_EQ(changes.ended, (std::vector<EndedProcess>{{kTool, 250}}));
}

TEST(ProcessChangeLog, ForgetsEventsPastTheirTimeOrNumber) {
    const Clock::time_point t0{};
    ProcessChangeLog by_time(1000ms, 100);
    by_time.observe({}, t0);
    by_time.observe({kTool}, t0 + 100ms);
    by_time.observe({}, t0 + 300ms);
    by_time.observe({kShell}, t0 + 1200ms);  // the tool's start is now 1.1 s old, its end 0.9 s
    ProcessChanges kept = by_time.since(std::nullopt);
    EXPECT_TRUE(kept.started == std::vector<ProcessInfo>{kShell});
    EXPECT_EQ(kept.ended, (std::vector<EndedProcess>{{kTool, 200}}));

    ProcessChangeLog by_number(std::chrono::minutes(2), 3);
    by_number.observe({}, t0);
    for (int i = 1; i <= 5; ++i) {
        by_number.observe({{std::to_string(i), "/bin/p"}}, t0 + i * 10ms);
    }
    // 5 starts and 4 ends happened; the last 3 events are kept.
    const ProcessChanges last = by_number.since(std::nullopt);
    EXPECT_EQ(last.started.size() + last.ended.size(), 3u);
    EXPECT_EQ(last.processes, (std::vector<ProcessInfo>{{"5", "/bin/p"}}));
}

TEST(ProcessSampler, SamplesOnItsOwnBetweenRequests) {
    std::atomic<int> calls{0};
    ProcessSampler sampler(
        [&] {
            const int n = ++calls;
            // The tool is there for the 2nd and 3rd snapshots only.
            if (n == 2 || n == 3) return std::vector<ProcessInfo>{kShell, kTool};
            return std::vector<ProcessInfo>{kShell};
        },
        5ms);
    const ProcessChanges first = sampler.since(std::nullopt);
    EXPECT_EQ(first.processes, std::vector<ProcessInfo>{kShell});
    while (calls < 6) std::this_thread::sleep_for(1ms);
    const ProcessChanges later = sampler.since(first.cursor);
    EXPECT_EQ(later.started, std::vector<ProcessInfo>{kTool});
    ASSERT_EQ(later.ended.size(), 1u);
    EXPECT_EQ(later.ended[0].process, kTool);
    EXPECT_TRUE(later.ended[0].ran_ms.has_value());
}

TEST(ListProcessesCommand, BareListByDefaultChangesWhenAsked) {
    ProcessSampler sampler([] { return std::vector<ProcessInfo>{kShell, kTool}; }, 1h);
    signals::EnvironmentSignals environment{{false, {}}, {true, {"e"}}, {1, false}, {}};
    bridge::CommandTable table;
    commands::register_process_commands(table, sampler, [&] { return environment; });
    struct NoRunner final : bridge::BackgroundRunner {
        void run(bridge::Task, std::function<void(bridge::Outcome)>) override {
            ADD_FAILURE() << "list_processes answers on the calling thread";
        }
    } runner;
    bridge::Dispatcher dispatcher(table, runner);
    const auto call = [&](const char* args) {
        std::optional<bridge::Reply> reply;
        dispatcher.dispatch_text("list_processes", args,
                                 [&](const bridge::Reply& r) { reply = r; });
        EXPECT_TRUE(reply.has_value() && reply->ok) << args;
        return bridge::Json::parse(reply ? reply->payload_json : "null");
    };

    // Older pages: no arguments, or changes false, still get the array of records.
    EXPECT_TRUE(call("{}").is_array());
    EXPECT_TRUE(call(R"({"changes":false})").is_array());

    const auto answer = call(R"({"changes":true})");
    ASSERT_TRUE(answer.is_object());
    EXPECT_EQ(
        answer["processes"].dump(),
        R"([{"pid":"10","name":"/bin/sh"},)"
        R"({"pid":"30","name":"c:\\x\\notes.exe","originalName":"cluely.exe","product":"Cluely"}])");
    EXPECT_TRUE(answer["started"].is_array());
    EXPECT_TRUE(answer["ended"].is_array());
    ASSERT_TRUE(answer["cursor"].is_string());
    EXPECT_EQ(answer["environment"]["remoteSession"]["evidence"][0], "e");
    EXPECT_EQ(answer["environment"]["displays"]["count"], 1);

    const auto next = call(
        (R"({"changes":true,"cursor":")" + answer["cursor"].get<std::string>() + "\"}").c_str());
    EXPECT_EQ(next["cursor"], answer["cursor"]);

    // Ended records carry how long they ran, null when the start was not seen.
    const ProcessChanges changes{{kShell}, {kTool}, {{kTool, 400}, {kShell, std::nullopt}}, "7"};
    EXPECT_EQ(
        commands::changes_json(changes, environment)["ended"].dump(),
        R"([{"pid":"30","name":"c:\\x\\notes.exe","originalName":"cluely.exe","product":"Cluely","ranMs":400},)"
        R"({"pid":"10","name":"/bin/sh","ranMs":null}])");
}

}  // namespace
}  // namespace quorel::process

namespace quorel::process {
namespace {

using namespace std::chrono_literals;

/** A process table with the shell, and the tool while `tool_running` is set. */
ProcessSampler::Source shell_and_tool_when(const std::atomic<bool>& tool_running) {
    return [&tool_running] {
        if (tool_running) return std::vector<ProcessInfo>{kShell, kTool};
        return std::vector<ProcessInfo>{kShell};
    };
}

TEST(ProcessSampler, WaitEndsAtTheSnapshotThatSeesAChange) {
    std::atomic<bool> tool_running{false};
    ProcessSampler sampler(shell_and_tool_when(tool_running), 5ms);
    const ProcessChanges first = sampler.since(std::nullopt);

    // Nothing starts or ends: the wait runs its full length and says so.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(sampler.wait_for_events(first.cursor, before + 60ms));
    EXPECT_GE(std::chrono::steady_clock::now() - before, 60ms);

    // A start wakes the waiter long before its limit; the events stay readable after the cursor.
    std::thread starter([&] {
        std::this_thread::sleep_for(20ms);
        tool_running = true;
    });
    EXPECT_TRUE(sampler.wait_for_events(first.cursor, std::chrono::steady_clock::now() + 1h));
    starter.join();
    EXPECT_EQ(sampler.since(first.cursor).started, std::vector<ProcessInfo>{kTool});
    // What the cursor already covers does not end a wait.
    const ProcessChanges second = sampler.since(first.cursor);
    EXPECT_FALSE(sampler.wait_for_events(second.cursor, std::chrono::steady_clock::now() + 30ms));
}

TEST(ProcessSampler, RecordedSinceTakesNoSnapshot) {
    std::atomic<bool> tool_running{false};
    std::atomic<int> snapshots{0};
    const ProcessSampler::Source table = shell_and_tool_when(tool_running);
    ProcessSampler sampler(
        [&] {
            ++snapshots;
            return table();
        },
        1h);
    const ProcessChanges first = sampler.since(std::nullopt);
    // The sampling thread takes its first snapshot as it starts; then none for an hour.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (snapshots < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(snapshots, 2);

    tool_running = true;
    EXPECT_TRUE(sampler.recorded_since(first.cursor).started.empty());
    EXPECT_EQ(snapshots, 2);
    EXPECT_EQ(sampler.since(first.cursor).started, std::vector<ProcessInfo>{kTool});
    EXPECT_EQ(snapshots, 3);
}

/** Answers from the calling thread the tasks the dispatcher hands it, and counts them. */
struct CountingRunner final : bridge::BackgroundRunner {
    int tasks = 0;
    void run(bridge::Task task, std::function<void(bridge::Outcome)> deliver) override {
        ++tasks;
        deliver(task());
    }
};

TEST(ListProcessesCommand, AWaitingCallRunsInTheBackgroundAndAnswersOnAChange) {
    std::atomic<bool> tool_running{false};
    ProcessSampler sampler(shell_and_tool_when(tool_running), 5ms);
    std::mutex environment_lock;
    signals::EnvironmentSignals environment{{false, {}}, {false, {}}, {1, false}, {}};
    bridge::CommandTable table;
    commands::register_process_commands(table, sampler, [&] {
        const std::lock_guard lock(environment_lock);
        return environment;
    });
    CountingRunner runner;
    bridge::Dispatcher dispatcher(table, runner);
    const auto call = [&](const std::string& args) {
        std::optional<bridge::Reply> reply;
        dispatcher.dispatch_text("list_processes", args,
                                 [&](const bridge::Reply& r) { reply = r; });
        EXPECT_TRUE(reply.has_value()) << args;
        return reply.value_or(bridge::Reply{});
    };

    // Without waitMs the call is answered on the window's thread, as before.
    const bridge::Reply first = call(R"({"changes":true})");
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(runner.tasks, 0);
    const std::string first_cursor = bridge::Json::parse(first.payload_json)["cursor"];

    const struct {
        const char* name;
        std::function<void()> change;
        const char* expect_in_answer;
    } cases[] = {
        {"a process starts", [&] { tool_running = true; }, R"("started":[{"pid":"30")"},
        {"a signal changes",
         [&] {
             const std::lock_guard lock(environment_lock);
             environment.remote_session = {true, {"SSH_CONNECTION is set"}};
         },
         "SSH_CONNECTION is set"},
    };
    for (const auto& c : cases) {
        tool_running = false;
        const bridge::Reply settled = call(R"({"changes":true})");  // the tool's end, if any
        const std::string now_cursor = bridge::Json::parse(settled.payload_json)["cursor"];
        const std::string args =
            R"({"changes":true,"waitMs":10000,"cursor":")" + now_cursor + "\"}";
        std::thread changer([&] {
            std::this_thread::sleep_for(30ms);
            c.change();
        });
        const auto before = std::chrono::steady_clock::now();
        const bridge::Reply answer = call(args);
        changer.join();
        EXPECT_LT(std::chrono::steady_clock::now() - before, 5s) << c.name;
        ASSERT_TRUE(answer.ok) << c.name;
        EXPECT_NE(answer.payload_json.find(c.expect_in_answer), std::string::npos)
            << c.name << ": " << answer.payload_json;
    }
    EXPECT_EQ(runner.tasks, 2);

    // Nothing changes: the call answers at the end of its wait with no events.
    const bridge::Reply idle = call(R"({"changes":true})");
    const std::string idle_cursor = bridge::Json::parse(idle.payload_json)["cursor"];
    const bridge::Reply quiet =
        call(R"({"changes":true,"waitMs":40,"cursor":")" + idle_cursor + "\"}");
    ASSERT_TRUE(quiet.ok);
    EXPECT_EQ(bridge::Json::parse(quiet.payload_json)["started"], bridge::Json::array());

    // Events the caller already knows of (up to newerThan) do not end the wait; the answer still
    // carries everything after the cursor.
    const auto before = std::chrono::steady_clock::now();
    const bridge::Reply known = call(R"({"changes":true,"waitMs":40,"cursor":")" + first_cursor +
                                     R"(","newerThan":")" + idle_cursor + "\"}");
    EXPECT_GE(std::chrono::steady_clock::now() - before, 40ms);
    ASSERT_TRUE(known.ok);
    EXPECT_NE(known.payload_json.find(R"("started":[{"pid":"30")"), std::string::npos)
        << known.payload_json;

    // A wait that is not a whole number is refused, naming the key.
    const bridge::Reply bad = call(R"({"changes":true,"waitMs":"soon"})");
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.payload_json.find("waitMs"), std::string::npos) << bad.payload_json;
}

}  // namespace
}  // namespace quorel::process
