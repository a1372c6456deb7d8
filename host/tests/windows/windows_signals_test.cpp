// Windows: the version identity of processes (through the seams, and for real with a renamed
// executable) and the environment signals as this system answers them.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>

#include "process/process_snapshot.hpp"
#include "process/windows/process_reader.hpp"
#include "process/windows/version_info.hpp"
#include "signals/environment.hpp"
#include "signals/environment_json.hpp"
#include "text/unicode_text.hpp"

namespace {

using namespace quorel::process;
using namespace quorel::process::windows;

class PathOpener final : public ProcessOpener {
  public:
    explicit PathOpener(std::map<std::uint64_t, std::u16string> paths) : paths_(std::move(paths)) {}
    std::unique_ptr<OpenedProcess> open(std::uint64_t pid, Access access) override {
        const auto it = paths_.find(pid);
        if (it == paths_.end()) return nullptr;
        if (pid == 66 && access == Access::kQueryAndRead) return nullptr;  // limited only
        return std::make_unique<Handle>(it->second);
    }

  private:
    struct Handle final : OpenedProcess {
        explicit Handle(std::u16string p) : path(std::move(p)) {}
        std::u16string main_module_path() override { return path; }
        std::u16string path;
    };
    std::map<std::uint64_t, std::u16string> paths_;
};

class FakeVersions final : public VersionLookup {
  public:
    VersionStrings lookup(const std::u16string& path) override {
        asked.push_back(path);
        if (path == u"C:\\Users\\Ann\\notes.exe") return {"Cluely.exe", "Cluely"};
        return {};
    }
    std::vector<std::u16string> asked;
};

TEST(WindowsProcessIdentity, VersionStringsOfReadableExecutablesOnly) {
    PathOpener opener({{41, u"C:\\Users\\Ann\\notes.exe"},
                       {42, u"C:\\Windows\\explorer.exe"},
                       {66, u"C:\\Windows\\System32\\lsass.exe"}});
    FakeVersions versions;
    const std::vector<std::uint64_t> pids = {41, 42, 66};
    const auto list = to_process_list(read_processes(pids, opener, &versions));
    EXPECT_EQ(list,
              (std::vector<ProcessInfo>{{"41", "c:\\users\\ann\\notes.exe", "cluely.exe", "Cluely"},
                                        {"42", "c:\\windows\\explorer.exe"},
                                        {"66", ""}}));
    EXPECT_EQ(versions.asked.size(), 2u) << "a process without a readable path is not looked up";
}

std::wstring folder_of_this_executable() {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

// Copies the probe (version resource: OriginalFilename "Cluely.exe", ProductName "Cluely") to
// `notes.exe` in a fresh folder and starts it.
class RenamedTool {
  public:
    RenamedTool() {
        wchar_t temp[MAX_PATH + 1];
        GetTempPathW(MAX_PATH + 1, temp);
        folder_ = std::wstring(temp) + L"quorel-renamed-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder_.c_str(), nullptr);
        path_ = folder_ + L"\\notes.exe";
        const std::wstring probe = folder_of_this_executable() + L"quorel_identity_probe.exe";
        copied_ = CopyFileW(probe.c_str(), path_.c_str(), FALSE) != FALSE;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started_ = copied_ && CreateProcessW(path_.c_str(), nullptr, nullptr, nullptr, FALSE, 0,
                                             nullptr, nullptr, &startup, &info_) != FALSE;
    }
    ~RenamedTool() {
        if (started_) {
            TerminateProcess(info_.hProcess, 0);
            WaitForSingleObject(info_.hProcess, 10000);
            CloseHandle(info_.hThread);
            CloseHandle(info_.hProcess);
        }
        DeleteFileW(path_.c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    bool started() const { return started_; }
    bool copied() const { return copied_; }
    DWORD pid() const { return info_.dwProcessId; }
    std::u16string path() const { return {path_.begin(), path_.end()}; }

  private:
    std::wstring folder_;
    std::wstring path_;
    bool copied_ = false;
    bool started_ = false;
    PROCESS_INFORMATION info_{};
};

TEST(WindowsProcessIdentity, ARenamedToolIsListedUnderItsOriginalName) {
    RenamedTool tool;
    ASSERT_TRUE(tool.copied()) << "quorel_identity_probe.exe must sit next to the test binary";
    ASSERT_TRUE(tool.started());

    const VersionStrings strings = system_version_lookup().lookup(tool.path());
    EXPECT_EQ(strings.original_filename, "Cluely.exe");
    EXPECT_EQ(strings.product_name, "Cluely");

    const auto snapshot = take_snapshot();
    const auto listed = std::find_if(snapshot.begin(), snapshot.end(), [&](const ProcessInfo& p) {
        return p.pid == std::to_string(tool.pid());
    });
    ASSERT_NE(listed, snapshot.end());
    EXPECT_EQ(listed->name, quorel::text::to_lower_full(quorel::text::utf16_to_utf8(tool.path())));
    EXPECT_NE(listed->name.find("notes.exe"), std::string::npos);
    EXPECT_EQ(listed->original_name, "cluely.exe");
    EXPECT_EQ(listed->product, "Cluely");

    // Files without a version resource stay plain records.
    for (const auto& p : snapshot) {
        if (p.original_name) {
            EXPECT_FALSE(p.original_name->empty()) << p.name;
        }
        if (p.product) {
            EXPECT_FALSE(p.product->empty()) << p.name;
        }
    }
}

bool running_under_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST(WindowsEnvironment, AnswersInTheDocumentedShape) {
    const auto signals = quorel::signals::read_environment();
    // Wine's display-affinity query is a stub: there, hidden windows are not checked rather than
    // reported as none.
    EXPECT_EQ(signals.capture_hidden_windows.checked, !running_under_wine());
    if (signals.displays.count) {
        EXPECT_GE(*signals.displays.count, 0);
    }
    const auto json = quorel::signals::to_json(signals);
    EXPECT_TRUE(json["virtualMachine"]["likely"].is_boolean());
    EXPECT_TRUE(json["virtualMachine"]["evidence"].is_array());
    EXPECT_TRUE(json["remoteSession"]["active"].is_boolean());
    EXPECT_TRUE(json["displays"]["count"].is_number_integer() ||
                json["displays"]["count"].is_null());
    EXPECT_TRUE(json["captureHiddenWindows"]["windows"].is_array());
}

}  // namespace
