// The optional environment file: its syntax, and that any problem leaves the environment alone.

#include "env/env_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "env/process_environment.hpp"

namespace quorel::env {
namespace {

std::optional<std::string> outside(const std::string& name) {
    static const std::map<std::string, std::string> kOutside = {{"HOME_DIR", "/home/q"}};
    const auto it = kOutside.find(name);
    return it == kOutside.end() ? std::nullopt : std::optional(it->second);
}

TEST(EnvFile, ParsesTheUsualSyntax) {
    const struct {
        const char* text;
        std::vector<Variable> expected;
    } cases[] = {
        {"", {}},
        {"A=1", {{"A", "1"}}},
        {"A=1\nB=2\n", {{"A", "1"}, {"B", "2"}}},
        {"A=1\r\nB=2\r\n", {{"A", "1"}, {"B", "2"}}},
        {"# comment\n\n   \nA=x # trailing comment\n", {{"A", "x"}}},
        {"export KEY=v", {{"KEY", "v"}}},
        {"  SPACED  =  padded value  ", {{"SPACED", "padded value"}}},
        {"EMPTY=", {{"EMPTY", ""}}},
        {"HASH=a#b", {{"HASH", "a#b"}}},
        {"URL=http://127.0.0.1:8080/x?y=1", {{"URL", "http://127.0.0.1:8080/x?y=1"}}},
        {R"(S='single $HOME_DIR \n # kept')", {{"S", R"(single $HOME_DIR \n # kept)"}}},
        {R"(D="line\nnext \"q\" \\ \$X")", {{"D", "line\nnext \"q\" \\ $X"}}},
        {"M=\"two\nlines\"", {{"M", "two\nlines"}}},
        {"A=1\nB=${A}2 $HOME_DIR/x $MISSING.", {{"A", "1"}, {"B", "12 /home/q/x ."}}},
        {"B=\"${HOME_DIR}\"", {{"B", "/home/q"}}},
        {"P=$ 5", {{"P", "$ 5"}}},
        {"\xEF\xBB\xBF"
         "BOM=1",
         {{"BOM", "1"}}},
        {"dotted.key_2=v", {{"dotted.key_2", "v"}}},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_env_file(c.text, outside);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(EnvFile, RejectsMalformedFilesWhole) {
    const char* cases[] = {
        "A=1\nnot an assignment\nB=2",
        "=value",
        "1KEY=v",
        "KEY v",
        "A=\"unterminated",
        "A='unterminated",
        "A=\"closed\" junk",
        "A=un\"quoted",
        "A=${UNCLOSED",
        "A=${}",
        "export",
    };
    for (const char* text : cases) EXPECT_FALSE(parse_env_file(text, outside).has_value()) << text;
}

class EnvFileLoading : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("quorel-env-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string write(const std::string& text) {
        const auto path = dir_ / ".env";
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    std::filesystem::path dir_;
};

TEST_F(EnvFileLoading, AddsNewVariablesAndKeepsExistingOnes) {
    set_variable("QUOREL_T_KEPT", "from the shell");
    load_env_file(write("QUOREL_T_NEW=from file\nQUOREL_T_KEPT=from file\n"));
    EXPECT_EQ(get_variable("QUOREL_T_NEW"), "from file");
    EXPECT_EQ(get_variable("QUOREL_T_KEPT"), "from the shell");
}

TEST_F(EnvFileLoading, MissingMalformedOrUnreadableFilesChangeNothing) {
    load_env_file((dir_ / "absent.env").string());
    load_env_file(write("QUOREL_T_BAD=1\nthis line is broken\n"));
    load_env_file(dir_.string());  // a folder, not a file
    EXPECT_EQ(get_variable("QUOREL_T_BAD"), std::nullopt);
}

}  // namespace
}  // namespace quorel::env
