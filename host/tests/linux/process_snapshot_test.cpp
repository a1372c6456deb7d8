// The Linux process snapshot: which processes are listed and how, with synthetic /proc answers
// for the cases a root test run never meets, and with real /proc-like folders for the rest.

#include "process/process_snapshot.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>

#include "bridge/dispatcher.hpp"
#include "commands/host_command_table.hpp"
#include "process/linux/proc_reader.hpp"

namespace quorel::process {
namespace {

namespace fs = std::filesystem;
using procfs::LinkRead;

class FakeProc final : public procfs::ProcSource {
  public:
    explicit FakeProc(std::vector<std::pair<std::uint64_t, LinkRead>> entries)
        : entries_(std::move(entries)) {}
    std::vector<procfs::PidEntry> list_pids() override {
        std::vector<procfs::PidEntry> pids;
        for (const auto& [pid, link] : entries_) pids.push_back({pid, pid + 1000});
        return pids;
    }
    LinkRead read_exe_link(std::uint64_t pid) override {
        for (const auto& [p, link] : entries_) {
            if (p == pid) return link;
        }
        return {ENOENT, {}};
    }

  private:
    std::vector<std::pair<std::uint64_t, LinkRead>> entries_;
};

std::vector<ProcessInfo> snapshot_of(std::vector<std::pair<std::uint64_t, LinkRead>> entries) {
    FakeProc source(std::move(entries));
    const auto raw = procfs::read_processes(source);
    return to_process_list(raw);
}

TEST(ProcessSnapshot, ListingRulesPerProcess) {
    const std::string long_path =
        "/Deep/" + std::string(300, 'D') + "/" + std::string(300, 'E') + "/Tool.EXE";
    std::string long_lower = long_path;
    for (char& c : long_lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const struct {
        const char* label;
        int error;                        // what reading the exe link fails with
        std::string_view target;          // the link when it reads
        std::optional<std::string> name;  // nullopt: left out
    } cases[] = {
        {"plain path", 0, "/usr/bin/bash", "/usr/bin/bash"},
        {"upper-case ASCII", 0, "/Opt/MyApp/MyApp", "/opt/myapp/myapp"},
        {"non-ASCII capitals", 0, "/home/Ärger/ΣΟΦΊΑ/ÉTÉ", "/home/ärger/σοφία/été"},
        {"final sigma", 0, "/x/ΟΔΟΣ", "/x/οδος"},
        {"dotted capital I", 0, "/İ", "/i\xCC\x87"},
        {"invalid UTF-8", 0, "/bad\xff\xfe/x", "/bad\xEF\xBF\xBD\xEF\xBF\xBD/x"},
        {"contains IDLE", 0, "/opt/IDLE Tools/idle", "/opt/idle tools/idle"},
        {"longer than 260 units, whole", 0, long_path, long_lower},
        {"deleted executable", 0, "/tmp/Gone (deleted)", "/tmp/gone (deleted)"},
        {"no rights (EACCES)", EACCES, "", ""},
        {"no rights (EPERM)", EPERM, "", ""},
        {"unexpected read error", EIO, "", ""},
        {"empty link target", 0, "", ""},
        {"kernel thread or zombie (ENOENT)", ENOENT, "", std::nullopt},
        {"vanished (ESRCH)", ESRCH, "", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto list = snapshot_of({{4242, LinkRead{c.error, std::string(c.target)}}});
        if (!c.name) {
            EXPECT_TRUE(list.empty()) << c.label;
            continue;
        }
        ASSERT_EQ(list.size(), 1u) << c.label;
        EXPECT_EQ(list[0].pid, "4242") << c.label;
        EXPECT_EQ(list[0].name, *c.name) << c.label;
    }
}

TEST(ProcessSnapshot, KeepsTheSystemOrderAndStartsEmptyEachTime) {
    const std::vector<std::pair<std::uint64_t, LinkRead>> entries = {
        {17, {0, "/b"}},
        {3, {ENOENT, ""}},
        {1, {EACCES, ""}},
        {18446744073709551615ull, {0, "/A"}}};
    const std::vector<ProcessInfo> expected = {
        {"17", "/b"}, {"1", ""}, {"18446744073709551615", "/a"}};
    EXPECT_EQ(snapshot_of(entries), expected);
    EXPECT_EQ(snapshot_of(entries), expected);
    EXPECT_TRUE(snapshot_of({}).empty());
}

// A process table whose folders carry the inodes procfs gave them, counting the link reads.
class InodeProc final : public procfs::ProcSource {
  public:
    struct Folder {
        std::uint64_t inode;
        LinkRead link;
    };
    std::map<std::uint64_t, Folder> folders;
    std::map<std::uint64_t, int> reads;

    std::vector<procfs::PidEntry> list_pids() override {
        std::vector<procfs::PidEntry> pids;
        for (const auto& [pid, folder] : folders) pids.push_back({pid, folder.inode});
        return pids;
    }
    LinkRead read_exe_link(std::uint64_t pid) override {
        ++reads[pid];
        return folders.at(pid).link;
    }
};

TEST(ProcReader, ReadsAFolderWithoutExecutableOnceWhileItStays) {
    InodeProc proc;
    proc.folders = {{2, {500, {ENOENT, ""}}},  // a kernel thread
                    {40, {501, {0, "/usr/bin/sh"}}},
                    {41, {502, {EACCES, ""}}},
                    {42, {0, {ENOENT, ""}}}};  // no inode to tell processes apart
    procfs::ProcReader reader;
    for (int i = 0; i < 3; ++i) reader.read(proc);
    EXPECT_EQ(proc.reads[2], 1);
    EXPECT_EQ(proc.reads[40], 3);  // exec keeps the folder and changes the executable
    EXPECT_EQ(proc.reads[41], 3);
    EXPECT_EQ(proc.reads[42], 3);

    // The shell execs a tool; the kernel thread's ID goes to a new process (a new folder).
    proc.folders[40].link = {0, "/opt/Tool/tool"};
    proc.folders[2] = {777, {0, "/usr/bin/Helper"}};
    const std::vector<ProcessInfo> expected = {
        {"2", "/usr/bin/helper"}, {"40", "/opt/tool/tool"}, {"41", ""}};
    EXPECT_EQ(to_process_list(reader.read(proc)), expected);
    EXPECT_EQ(proc.reads[2], 2);

    // A folder that left and came back under the same inode is read again: only folders of the
    // last listing are remembered.
    proc.folders[2] = {500, {ENOENT, ""}};
    reader.read(proc);
    proc.folders.erase(2);
    reader.read(proc);
    proc.folders[2] = {500, {0, "/usr/bin/back"}};
    EXPECT_EQ(to_process_list(reader.read(proc)).front(), (ProcessInfo{"2", "/usr/bin/back"}));
}

TEST(ProcReader, ReadsEveryLinkAgainOnItsFullReads) {
    InodeProc proc;
    proc.folders = {{3, {900, {ENOENT, ""}}}};  // a helper the kernel started, before its exec
    procfs::ProcReader reader(4);               // every fourth read is a full one
    reader.read(proc);
    proc.folders[3].link = {0, "/usr/sbin/modprobe"};  // it execs; its folder stays
    int reads = 1;
    bool seen = false;
    while (!seen && reads < 10) {
        ++reads;
        const auto list = to_process_list(reader.read(proc));
        seen = !list.empty() && list.front().name == "/usr/sbin/modprobe";
    }
    EXPECT_EQ(reads, 4);
    EXPECT_EQ(proc.reads[3], 2);
}

// A folder laid out like /proc: numbered folders with "exe" links.
class FakeProcFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("quorel-proc-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    void process(const std::string& pid, const std::optional<std::string>& exe) {
        fs::create_directories(root_ / pid);
        if (exe) fs::create_symlink(*exe, root_ / pid / "exe");
    }
    fs::path root_;
};

TEST_F(FakeProcFolder, ReadsNumberedFoldersAndWholeLinkTargets) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "/" + std::string.
    std::string deep;
    for (const char letter : {'a', 'B', 'c', 'D'}) deep.append("/").append(200, letter);
    deep.append("/Bin");
    process("12", "/usr/bin/Thing");
    process("345", deep);         // longer than the first read buffer
    process("77", std::nullopt);  // no exe link: like a kernel thread
    process("self", "/nope");     // not a process folder
    process("0012x", "/nope");
    process("012", "/nope");              // not a canonical decimal ID
    std::ofstream(root_ / "99").close();  // a file where a folder should be: left out

    procfs::SystemProcSource source(root_.string());
    auto list = to_process_list(procfs::read_processes(source));
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    std::string deep_lower = deep;
    for (char& c : deep_lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::vector<ProcessInfo> expected = {{"12", "/usr/bin/thing"}, {"345", deep_lower}};
    EXPECT_EQ(list, expected);
}

TEST(RealProc, ListsThisProcessByItsExecutable) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    ASSERT_FALSE(ec);
    std::string expected = self.string();
    for (char& c : expected) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto list = take_snapshot();
    const auto it = std::find_if(list.begin(), list.end(), [](const ProcessInfo& p) {
        return p.pid == std::to_string(::getpid());
    });
    ASSERT_NE(it, list.end());
    EXPECT_EQ(it->name, expected);
}

TEST(RealProc, ListProcessesCommandAnswersOnTheCallingThread) {
    const bridge::CommandTable host = commands::host_command_table();
    struct NoRunner final : bridge::BackgroundRunner {
        void run(bridge::Task, std::function<void(bridge::Outcome)>) override {
            ADD_FAILURE() << "not a background command";
        }
    } runner;
    bridge::Dispatcher dispatcher(host, runner);
    std::optional<bridge::Reply> reply;
    dispatcher.dispatch_text("list_processes", "{\"ignored\":1}",
                             [&](const bridge::Reply& r) { reply = r; });
    ASSERT_TRUE(reply.has_value());
    ASSERT_TRUE(reply->ok);
    const auto list = bridge::Json::parse(reply->payload_json);
    ASSERT_TRUE(list.is_array());
    bool found_self = false;
    for (const auto& entry : list) {
        ASSERT_EQ(entry.size(), 2u);
        EXPECT_EQ(entry.begin().key(), "pid");  // member order: pid, then name
        ASSERT_TRUE(entry["pid"].is_string());
        ASSERT_TRUE(entry["name"].is_string());
        found_self = found_self || entry["pid"] == std::to_string(::getpid());
    }
    EXPECT_TRUE(found_self);
}

}  // namespace
}  // namespace quorel::process
