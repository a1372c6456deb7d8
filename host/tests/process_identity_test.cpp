// A process's version identity: how the platform's raw strings become `originalName` and
// `product`, and how records with and without them look as JSON.

#include <gtest/gtest.h>

#include "process/process_json.hpp"
#include "process/process_snapshot.hpp"

namespace quorel::process {
namespace {

TEST(ProcessIdentity, VersionStringsBecomeOptionalMembers) {
    const struct {
        const char* label;
        RawProcess raw;
        ProcessInfo expected;
    } cases[] = {
        {"renamed tool: original name lower-cased, product as written",
         {41, PathState::Readable, R"(C:\Users\Ann\Notes.exe)", "Cluely.EXE", "Cluely"},
         {"41", R"(c:\users\ann\notes.exe)", "cluely.exe", "Cluely"}},
        {"no version resource: the record is unchanged",
         {42, PathState::Readable, "/usr/bin/vim", "", ""},
         {"42", "/usr/bin/vim"}},
        {"blank strings count as absent, padding is trimmed",
         {43, PathState::Readable, "C:\\a.exe", "  \t", "  Some Product \r\n"},
         {"43", "c:\\a.exe", std::nullopt, "Some Product"}},
        {"original name lower-cased by full rules",
         {44, PathState::Readable, "C:\\b.exe", "\u0130NTERV\u0130EW.EXE", ""},
         {"44", "c:\\b.exe", "i\u0307ntervi\u0307ew.exe"}},
        {"restricted process keeps what was learnt",
         {45, PathState::Restricted, "", "", "Tool"},
         {"45", "", std::nullopt, "Tool"}},
    };
    for (const auto& c : cases) {
        const auto list = to_process_list(std::span(&c.raw, 1));
        ASSERT_EQ(list.size(), 1u) << c.label;
        EXPECT_EQ(list[0], c.expected) << c.label;
    }
}

TEST(ProcessIdentity, JsonCarriesTheMembersOnlyWhenKnown) {
    const std::vector<ProcessInfo> processes = {
        {"1", "/sbin/init"},
        {"2", "c:\\x\\notes.exe", "cluely.exe", "Cluely"},
        {"3", "", std::nullopt, "Only Product"},
    };
    EXPECT_EQ(
        to_json(processes).dump(),
        R"([{"pid":"1","name":"/sbin/init"},)"
        R"({"pid":"2","name":"c:\\x\\notes.exe","originalName":"cluely.exe","product":"Cluely"},)"
        R"({"pid":"3","name":"","product":"Only Product"}])");
}

}  // namespace
}  // namespace quorel::process
