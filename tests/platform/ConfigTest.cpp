#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Config.h"
#include "support/LogCapture.h"

namespace platform {
namespace {

// Settings of the kinds the game declares, for these tests only.
const ConfigSetting kFlag{"test.config.flag", SettingType::Boolean, "false", "a yes/no setting"};
const ConfigSetting kCount{"test.config.count", SettingType::Integer, "4", "a whole number"};
const ConfigSetting kTimeout{"test.config.timeout", "30", "seconds something may take", 1.0, 600.0};

class ConfigTest : public ::testing::Test {
 protected:
  void TearDown() override { Config::Clear(); }
  test_support::LogCapture log;
};

// A 40 KB file of nested arrays overflowed the stack through the JSON library's recursive copy
// (the game and the content tool). Nesting is refused with a clear error before any copy.
TEST_F(ConfigTest, DeeplyNestedValuesAreRefusedWithoutCrashing) {
  const std::string deep =
      "{\"test.config.count\": " + std::string(40'000, '[') + std::string(40'000, ']') + "}";
  std::string error;
  EXPECT_FALSE(Config::LoadText(deep, &error));
  EXPECT_NE(error.find("nested more than 8 levels"), std::string::npos) << error;
  EXPECT_EQ(kCount.Integer(), 4);
  // Lists in an object, as the permission settings use, still load.
  EXPECT_TRUE(Config::LoadText(R"({"test.config.list": [["a", "b"], {"c": [1]}]})", &error))
      << error;
}

// Mistakes passed silently: a setting of the wrong type was ignored without a word, an unknown
// key (a typo) too, and "1e999" or a folder given as the file got a misleading message.
TEST_F(ConfigTest, MistakesAreNamedOneLineEach) {
  std::string error;
  ASSERT_TRUE(Config::LoadText(
      R"({"test.config.flag": "true", "test.config.cuont": 7, "test.config.count": 9})", &error));
  EXPECT_FALSE(kFlag.Boolean());
  EXPECT_EQ(kCount.Integer(), 9);
  EXPECT_TRUE(
      log.Contains("error",
                   "configuration: \"test.config.flag\" must be true or false, not \"true\"; "
                   "the default is kept"));

  EXPECT_EQ(Config::ReportUnknownKeys(), std::vector<std::string>{"test.config.cuont"});
  EXPECT_TRUE(log.Contains(
      "error", "no setting is called \"test.config.cuont\"; did you mean \"test.config.count\"?"));

  EXPECT_FALSE(Config::LoadText(R"({"test.config.count": 1e999})", &error));
  EXPECT_NE(error.find("1e999"), std::string::npos) << error;
  EXPECT_EQ(error.find("not a JSON object"), std::string::npos) << error;
  EXPECT_FALSE(Config::LoadText(R"({"test.config.count": )", &error));
  EXPECT_NE(error.find("line 1"), std::string::npos) << error;

  const auto folder = std::filesystem::temp_directory_path();
  EXPECT_FALSE(Config::LoadFile(folder, &error));
  EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
}

// A tiny send timeout meant none: 0.0001 s rounded to 0 ms, which the HTTP library reads as no
// limit. Time settings are kept in their range, and the log says so once.
TEST_F(ConfigTest, TimeSettingsAreClampedToTheirRangeWithOneLogLine) {
  struct Case {
    const char* json;
    double expected;
  };
  const Case cases[] = {{"0.0001", 1.0}, {"-5", 1.0}, {"1e9", 600.0}, {"45.5", 45.5}};
  for (const Case& c : cases) {
    Config::Set("test.config.timeout", c.json);
    EXPECT_DOUBLE_EQ(kTimeout.Number(), c.expected) << c.json;
  }
  Config::Set("test.config.timeout", "0.0001");
  (void)kTimeout.Number();
  EXPECT_EQ(
      log.Count(
          "error",
          "configuration: \"test.config.timeout\" is 0.0001, below its least of 1; 1 is used"),
      1);
  Config::Clear();
  EXPECT_DOUBLE_EQ(kTimeout.Number(), 30.0);
}

}  // namespace
}  // namespace platform
