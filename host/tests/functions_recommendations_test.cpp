#include <gtest/gtest.h>

#include "functions/recommendations.hpp"

namespace quorel::functions {
namespace {

using Lines = std::vector<std::string>;

TEST(Recommendations, KeepsLinesStartingWithOneDotOrDashAndStripsTheirMarker) {
    const struct {
        const char* name;
        std::string text;
        Lines expected;
    } cases[] = {
        {"numbered and dashed", "1. first\n2. second\n- third", {"first", "third"}},
        {"CRLF line ends", "1. first\r\n- second\r\n", {"first", "second"}},
        {"final line without LF", "intro\n- last", {"last"}},
        {"trailing LF makes no extra line", "- only\n", {"only"}},
        {"digits after the dash go too", "- 12 tools", {"tools"}},
        {"a lone dash is an empty recommendation", "-", {""}},
        {"dash and white space only", "  -  \n", {""}},
        {"other numbers dropped", "2. two\n3. three\n10. ten", {}},
        {"1. prefix of a larger number kept", "1.5 percent of CPU", {"percent of CPU"}},
        {"no list at all", "Everything looks fine.\nNo action needed.", {}},
        {"empty text", "", {}},
        {"leading indentation", "   1. indented\n\t- tabbed", {"indented", "tabbed"}},
        {"marker run of dots, dashes and digits", "--.. 1 2 3 x", {"x"}},
        {"Unicode spaces trimmed and stripped",
         "\u3000\u00a0- \u2003close\u2009it\u00a0\n\u2028 1.\u205f keep\u202f",
         {"close\u2009it", "keep"}},
        {"NEL and ideographic space around a line", "\u0085- a\u3000", {"a"}},
        {"non-space Unicode stays", "- \u00e9t\u00e9 \U0001F600", {"\u00e9t\u00e9 \U0001F600"}},
        {"bullet is not a dash", "\u2022 bullet\n* star", {}},
        {"blank lines between", "\n\n- a\n\n\n1. b\n", {"a", "b"}},
        {"lone CR inside a line is white space at its end", "- a\r\r\n- b", {"a", "b"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(extract_recommendations(c.text), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace quorel::functions
