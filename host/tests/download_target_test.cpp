// The rule for saving a file the page hands over: inside the Downloads folder, under a name safe on
// any file system, never over an existing file.

#include "page/download_target.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace quorel::page {
namespace {

std::filesystem::path u8path(const std::string& text) {
    return {std::u8string(text.begin(), text.end())};
}

const auto kNothingTaken = [](const std::filesystem::path&) { return false; };

TEST(DownloadTarget, SafeNameInsideTheDownloadsFolder) {
    const std::string umlauts = [] {
        std::string s;
        for (int i = 0; i < 150; ++i) s += "\xC3\xBC";  // ü, two bytes each
        return s;
    }();
    const struct {
        std::string suggested;
        std::string saved;
    } cases[] = {
        {"quorel-session-AbC123-report.html", "quorel-session-AbC123-report.html"},
        {"Bericht über Sitzung.csv", "Bericht über Sitzung.csv"},
        // No way out of the folder, in either separator.
        {"../../.bashrc", "bashrc"},
        {R"(..\..\evil.exe)", "evil.exe"},
        {"/etc/passwd", "passwd"},
        {R"(C:\Windows\System32\drivers\etc\hosts)", "hosts"},
        {"..", "download"},
        // Characters Windows refuses, control characters, trailing dots and blanks.
        {R"(a:b*c?d"e<f>g|h.csv)", "a_b_c_d_e_f_g_h.csv"},
        {"tab\there\n.txt", "tab_here_.txt"},
        {"report.html:Zone.Identifier", "report.html_Zone.Identifier"},
        {"report.html. . ", "report.html"},
        // Nothing left.
        {"", "download"},
        {"...", "download"},
        {"  ", "download"},
        {"dir/", "download"},
        // Device names, with any extension and in any case; longer names are ordinary.
        {"CON", "_CON"},
        {"nul.txt", "_nul.txt"},
        {"Com1.csv", "_Com1.csv"},
        {"lpt9", "_lpt9"},
        {"aux .html", "_aux .html"},
        {"CONOUT$", "_CONOUT$"},
        {"console.txt", "console.txt"},
        {"com10.txt", "com10.txt"},
        // Too long: cut to 240 bytes, the extension kept, never inside a UTF-8 character.
        {std::string(300, 'a') + ".csv", std::string(236, 'a') + ".csv"},
        {umlauts + ".html", umlauts.substr(0, 234) + ".html"},
        {std::string(250, 'b') + "." + std::string(30, 'x'), std::string(240, 'b')},
    };
    const std::filesystem::path downloads = "/home/u/Downloads";
    for (const auto& c : cases) {
        EXPECT_EQ(safe_file_name(c.suggested), c.saved) << c.suggested;
        const Result<std::filesystem::path> target =
            download_target(downloads, c.suggested, kNothingTaken);
        ASSERT_TRUE(target.ok()) << c.suggested;
        EXPECT_EQ(target.value(), downloads / u8path(c.saved)) << c.suggested;
        EXPECT_EQ(target.value().parent_path(), downloads) << c.suggested;
    }
}

TEST(DownloadTarget, NumbersTheNameInsteadOfOverwriting) {
    const std::set<std::filesystem::path> taken = {"/d/report.html", "/d/report (1).html",
                                                   "/d/events", "/d/_CON.txt"};
    const auto exists = [&](const std::filesystem::path& p) { return taken.contains(p); };
    const struct {
        const char* suggested;
        const char* saved;
    } cases[] = {
        {"report.html", "/d/report (2).html"},
        {"../report.html", "/d/report (2).html"},
        {"events", "/d/events (1)"},
        {"con.txt", "/d/_con.txt"},  // another case is another name here
        {"CON.txt", "/d/_CON (1).txt"},
        {"new.csv", "/d/new.csv"},
    };
    for (const auto& c : cases) {
        const Result<std::filesystem::path> target = download_target("/d", c.suggested, exists);
        ASSERT_TRUE(target.ok()) << c.suggested;
        EXPECT_EQ(target.value(), c.saved) << c.suggested;
    }
}

TEST(DownloadTarget, NoFreeNameIsAnError) {
    const Result<std::filesystem::path> target =
        download_target("/d", "report.html", [](const std::filesystem::path&) { return true; });
    ASSERT_FALSE(target.ok());
    EXPECT_NE(target.error().message.find("report.html"), std::string::npos);
}

}  // namespace
}  // namespace quorel::page
