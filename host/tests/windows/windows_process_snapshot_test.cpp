// The Windows process snapshot: the real one under Wine, and the cases Wine cannot produce
// (refusals, limited handles, PID 0, ill-formed paths, long paths) through its seams.

#include <gtest/gtest.h>
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "process/process_snapshot.hpp"
#include "process/windows/process_opener.hpp"
#include "process/windows/process_reader.hpp"
#include "process/windows/process_table.hpp"
#include "text/unicode_text.hpp"

namespace {

using namespace quorel::process;
using namespace quorel::process::windows;

// --- the SystemProcessInformation parser ---------------------------------------------------

struct SyntheticEntry {
    std::uint64_t pid;
    ULONG next_offset;  // 0 ends the chain
};

std::vector<std::byte> table_of(const std::vector<SyntheticEntry>& entries, std::size_t size) {
    std::vector<std::byte> buffer(size);
    std::size_t offset = 0;
    for (const auto& e : entries) {
        SYSTEM_PROCESS_INFORMATION info{};
        info.NextEntryOffset = e.next_offset;
        info.UniqueProcessId = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(e.pid));
        if (offset + sizeof info > buffer.size()) break;
        std::memcpy(buffer.data() + offset, &info, sizeof info);
        offset += e.next_offset;
    }
    return buffer;
}

TEST(WindowsProcessTable, WalksTheEntryChain) {
    constexpr ULONG kEntry = sizeof(SYSTEM_PROCESS_INFORMATION);
    constexpr ULONG kWithThreads = kEntry + 3 * 80;  // thread records follow each entry
    const struct {
        const char* label;
        std::vector<SyntheticEntry> entries;
        std::size_t size;
        std::vector<std::uint64_t> expected;
    } cases[] = {
        {"chain in table order",
         {{0, kWithThreads}, {4, kEntry}, {4321, kWithThreads}, {88, 0}},
         3 * kWithThreads + kEntry + kEntry,
         {0, 4, 4321, 88}},
        {"single entry", {{77, 0}}, kEntry, {77}},
        {"empty buffer", {}, 0, {}},
        {"shorter than one entry", {{5, 0}}, kEntry - 1, {}},
        {"next offset past the end", {{10, kEntry}, {11, 4 * kEntry}}, 2 * kEntry, {10, 11}},
        {"last entry cut off", {{10, kEntry}, {11, 0}}, 2 * kEntry - 8, {10}},
        {"large pid", {{0xFFFFFFFCull, 0}}, kEntry, {0xFFFFFFFCull}},
    };
    for (const auto& c : cases) {
        const auto buffer = table_of(c.entries, c.size);
        EXPECT_EQ(parse_process_table(buffer), c.expected) << c.label;
    }
}

// --- snapshot rules through a replaceable opener -----------------------------------------------

struct FakeProcess {
    bool full = false;                   // query + read access granted
    bool limited = false;                // limited query access granted
    std::optional<std::u16string> path;  // nullopt: the module query fails
};

class FakeOpener final : public ProcessOpener {
  public:
    explicit FakeOpener(std::map<std::uint64_t, FakeProcess> processes)
        : processes_(std::move(processes)) {}

    std::unique_ptr<OpenedProcess> open(std::uint64_t pid, Access access) override {
        opened.push_back(pid);
        const auto it = processes_.find(pid);
        if (it == processes_.end()) return nullptr;
        const FakeProcess& p = it->second;
        if (access == Access::kQueryAndRead && p.full) return std::make_unique<Handle>(p.path);
        // A limited handle has no module query: if it were asked, the fake would answer with
        // the path and the test would see it.
        if (access == Access::kLimitedQuery && p.limited) return std::make_unique<Handle>(p.path);
        return nullptr;
    }

    std::vector<std::uint64_t> opened;

  private:
    class Handle final : public OpenedProcess {
      public:
        explicit Handle(std::optional<std::u16string> path) : path_(std::move(path)) {}
        std::u16string main_module_path() override { return path_.value_or(u""); }

      private:
        std::optional<std::u16string> path_;
    };
    std::map<std::uint64_t, FakeProcess> processes_;
};

TEST(WindowsProcessReader, AppliesTheListingRules) {
    const std::u16string long_dir(300, u'D');
    FakeOpener opener({
        {0, {true, true, u"C:\\System Idle"}},
        {4, {false, false, u"C:\\Windows\\System32\\ntoskrnl.exe"}},
        {500, {false, true, u"C:\\Windows\\System32\\lsass.exe"}},
        {1200, {true, true, u"C:\\Program Files\\App\\APP.EXE"}},
        {1300, {true, true, u"C:\\Bad\xD800Name\\X.EXE"}},
        {1400, {true, true, u"C:\\" + long_dir + u"\\LONG.EXE"}},
        {1500, {true, true, u"C:\\\u00DCBER\\\u039F\u0394\u039F\u03A3.EXE"}},
        {1600, {true, true, u"C:\\IDLE\\IDLE.EXE"}},
        {1700, {true, true, std::nullopt}},
        {1800, {true, true, u"C:\\\u0130\\\U0001F600.exe"}},
    });
    const std::vector<std::uint64_t> table = {0,    4,    500,  1200, 1300, 1400,
                                              1500, 1600, 1700, 1800, 1200, 999};
    const std::vector<ProcessInfo> expected = {
        {"500", ""},  // limited handle: listed, no name
        {"1200", "c:\\program files\\app\\app.exe"},
        {"1300", "c:\\bad\uFFFDname\\x.exe"},                     // unpaired surrogate
        {"1400", "c:\\" + std::string(300, 'd') + "\\long.exe"},  // whole, past 260 units
        {"1500", "c:\\\u00FCber\\\u03BF\u03B4\u03BF\u03C3.exe"},  // Σ before ".EXE" is not final
        {"1600", "c:\\idle\\idle.exe"},                           // no name-based exclusion
        {"1700", ""},  // full handle, module query failed
        {"1800", "c:\\i\u0307\\\U0001F600.exe"},
    };
    EXPECT_EQ(to_process_list(read_processes(table, opener)), expected);
    EXPECT_EQ(std::count(opener.opened.begin(), opener.opened.end(), 0u), 0)
        << "PID 0 must never be opened";
    EXPECT_EQ(std::count(opener.opened.begin(), opener.opened.end(), 1200u), 1)
        << "a repeated PID is listed once";
}

// --- reading a module name of any length ---------------------------------------------------

enum class CutStyle {
    kNulInside,  // copies capacity-1 units + NUL, returns capacity (seen under Wine)
    kNoNul,      // copies capacity units, no NUL, returns capacity (older Windows)
};

// Stands in for GetModuleFileNameExW on a process whose main module is `text`.
class ModuleNameApi {
  public:
    ModuleNameApi(const std::u16string& text, CutStyle style, bool fails)
        : text_(text), style_(style), fails_(fails) {}

    std::size_t operator()(char16_t* buffer, std::size_t capacity) const {
        if (fails_) return 0;
        if (text_.size() < capacity) {
            std::copy(text_.begin(), text_.end(), buffer);
            buffer[text_.size()] = u'\0';
            return text_.size();
        }
        const std::size_t copied = style_ == CutStyle::kNulInside ? capacity - 1 : capacity;
        std::copy_n(text_.begin(), copied, buffer);
        if (style_ == CutStyle::kNulInside) buffer[capacity - 1] = u'\0';
        return capacity;
    }

  private:
    const std::u16string& text_;
    CutStyle style_;
    bool fails_;
};

TEST(WindowsModuleName, GrowsUntilTheWholeTextFits) {
    const std::u16string short_path = u"C:\\a.exe";
    const std::u16string path_260(260, u'x');
    const std::u16string path_1000(1000, u'y');
    const std::u16string path_max(32767, u'z');
    const std::u16string none;
    struct Case {
        const char* label;
        const std::u16string* text;
        CutStyle style;
        bool fails;
        const std::u16string* expected;
    };
    const Case cases[] = {
        {"short", &short_path, CutStyle::kNulInside, false, &short_path},
        {"exactly 260 units", &path_260, CutStyle::kNulInside, false, &path_260},
        {"1000 units, NUL inside when cut", &path_1000, CutStyle::kNulInside, false, &path_1000},
        {"1000 units, no NUL when cut", &path_1000, CutStyle::kNoNul, false, &path_1000},
        {"longest NT path", &path_max, CutStyle::kNoNul, false, &path_max},
        {"query fails", &short_path, CutStyle::kNulInside, true, &none},
    };
    for (const auto& c : cases) {
        const auto text = read_growing(ModuleNameApi(*c.text, c.style, c.fails));
        EXPECT_EQ(text.size(), c.expected->size()) << c.label;
        EXPECT_TRUE(text == *c.expected) << c.label;
    }
}

// --- the real thing, under Wine or Windows --------------------------------------------------

std::u16string own_executable_path() {
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    return std::u16string(reinterpret_cast<const char16_t*>(buffer.data()), n);
}

TEST(WindowsSystemSnapshot, ListsThisProcessWithItsLowerCasedFullPath) {
    const auto snapshot = take_snapshot();

    const std::string own_pid = std::to_string(GetCurrentProcessId());
    const std::string own_path =
        quorel::text::to_lower_full(quorel::text::utf16_to_utf8(own_executable_path()));
    ASSERT_GT(own_path.size(), 3u);
    // The test script also runs this binary from a folder deeper than 260 units.
    if (const char* min_units = std::getenv("QUOREL_TEST_MIN_PATH_UNITS")) {
        EXPECT_GE(own_executable_path().size(), std::stoul(min_units));
    }
    EXPECT_EQ(own_path.substr(1, 2), ":\\") << own_path;  // a full path with a drive
    const auto own = std::find_if(snapshot.begin(), snapshot.end(),
                                  [&](const ProcessInfo& p) { return p.pid == own_pid; });
    ASSERT_NE(own, snapshot.end()) << "own pid " << own_pid << " missing";
    EXPECT_EQ(own->name, own_path);
    EXPECT_NE(own_path.find("quorel_tests"), std::string::npos) << own_path;

    for (const auto& p : snapshot) {
        EXPECT_FALSE(p.pid.empty());
        EXPECT_TRUE(std::all_of(p.pid.begin(), p.pid.end(), [](char ch) {
            return ch >= '0' && ch <= '9';
        })) << p.pid;
        EXPECT_NE(p.pid[0], '0') << "no leading zeros, and PID 0 is never listed";
        EXPECT_EQ(p.name, quorel::text::to_lower_full(p.name));
        EXPECT_EQ(std::count_if(snapshot.begin(), snapshot.end(),
                                [&](const ProcessInfo& q) { return q.pid == p.pid; }),
                  1);
    }
}

}  // namespace
