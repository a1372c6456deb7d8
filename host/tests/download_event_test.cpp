// What every window tells the page about a saved (or refused) download, and which downloads may be
// saved at all.

#include "page/download_event.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace quorel::page {
namespace {

// The event's detail, read back as the page's JSON parser would.
nlohmann::json detail_of(const std::string& script) {
    const std::string head = "window.dispatchEvent(new CustomEvent('quorel-download', {detail: ";
    const std::string tail = "}));";
    EXPECT_TRUE(script.starts_with(head)) << script;
    EXPECT_TRUE(script.ends_with(tail)) << script;
    return nlohmann::json::parse(
        script.substr(head.size(), script.size() - head.size() - tail.size()));
}

TEST(DownloadEvent, CarriesNameFolderAndOutcomeAsJsonWhateverTheyHold) {
    const struct {
        std::string name;
        std::string folder;
        bool saved;
    } cases[] = {
        {"quorel-session-AbC123-report.html", R"(C:\Users\Ann\Downloads)", true},
        // Quotes, a closing script tag and line breaks stay data, never code.
        {R"(it's "a" name');alert(1);//.csv)", "/home/a/Down\nloads</script>", false},
        {"Bericht über Sitzung (1).csv", "/home/jürgen/Downloads", true},
    };
    for (const auto& c : cases) {
        const nlohmann::json detail = detail_of(download_event_script(c.name, c.folder, c.saved));
        EXPECT_EQ(detail.at("fileName"), c.name);
        EXPECT_EQ(detail.at("directory"), c.folder);
        EXPECT_EQ(detail.at("ok"), c.saved);
    }
    // Not UTF-8 (never expected from an engine): replaced, not thrown on.
    const nlohmann::json broken = detail_of(download_event_script("a\xFF.csv", "/d", true));
    EXPECT_EQ(broken.at("fileName"), "a\xEF\xBF\xBD.csv");
}

TEST(DownloadEvent, OnlyFilesThePageMadeAreSaved) {
    EXPECT_TRUE(is_page_made_download("blob:app://quorel/8d3c2a9e-1f"));
    EXPECT_TRUE(is_page_made_download("data:text/csv;charset=utf-8,a%2Cb"));
    EXPECT_FALSE(is_page_made_download("https://example.com/setup.exe"));
    EXPECT_FALSE(is_page_made_download("app://quorel/assets/index.js"));
    EXPECT_FALSE(is_page_made_download("file:///C:/Windows/win.ini"));
    EXPECT_FALSE(is_page_made_download(""));
}

}  // namespace
}  // namespace quorel::page
