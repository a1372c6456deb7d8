#include "common/command_line.hpp"

#include <gtest/gtest.h>

namespace quorel {
namespace {

TEST(CommandLine, ReadsTheHostsOptionsAndLeavesOthers) {
    const struct {
        std::vector<std::string> args;
        bool list;
        std::optional<std::string> profile;
        bool error;
        bool environment = false;
    } cases[] = {
        {{}, false, std::nullopt, false},
        {{"--list-processes"}, true, std::nullopt, false},
        {{"--profile", "/tmp/p"}, false, "/tmp/p", false},
        {{"--profile=/tmp/q", "-platform", "offscreen"}, false, "/tmp/q", false},
        {{"--profile"}, false, std::nullopt, true},
        {{"--profile="}, false, std::nullopt, true},
        {{"--profile", ""}, false, std::nullopt, true},
        {{"--webEngineArgs", "--x", "--list-processes"}, true, std::nullopt, false},
        {{"--environment"}, false, std::nullopt, false, true},
        {{"--environment=yes"}, false, std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        const CommandLine parsed = parse_command_line(c.args);
        EXPECT_EQ(parsed.list_processes, c.list);
        EXPECT_EQ(parsed.environment, c.environment);
        EXPECT_EQ(parsed.profile, c.profile);
        EXPECT_EQ(parsed.error.has_value(), c.error);
    }
}

}  // namespace
}  // namespace quorel
