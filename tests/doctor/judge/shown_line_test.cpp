#include "doctor/judge/shown_line.h"

#include <gtest/gtest.h>

namespace doctor {
namespace {

SettingsEntry Line(std::string key, std::string value, std::size_t number = 2) {
  return {number, std::move(key), std::move(value)};
}

TEST(ShownLine, IsWholeWhenTheLauncherReadsTheKey) {
  const ShownLine shown = ShownOf(Line("DotnetRootFolder", "/r"));

  EXPECT_EQ(shown.key, "DotnetRootFolder");
  EXPECT_EQ(shown.value, "/r");
}

TEST(ShownLine, IsWholeWhenTheKeyWasMeantToBeTheLaunchers) {
  EXPECT_EQ(ShownOf(Line("export dotnetRootFolder ", "/r")).value, "/r");
  EXPECT_EQ(ShownOf(Line("", "DotnetRootFolder: /r")).value, "DotnetRootFolder: /r");
  EXPECT_EQ(ShownOf(Line("\xEF\xBB\xBF"
                         "DotnetRootFolder",
                         "/r", 1))
                .value,
            "/r");
  EXPECT_EQ(ShownOf(Line("DotnetRootFolder", "/r\xff")).value, "/r\xff");
}

TEST(ShownLine, HidesTheValueOfEveryOtherKey) {
  const ShownLine shown = ShownOf(Line("DbPassword", "secret"));

  EXPECT_EQ(shown.key, "DbPassword");
  EXPECT_EQ(shown.value, std::nullopt);
}

TEST(ShownLine, AKeyIsShownThatIsOfLettersDigitsDotsDashesAndBlanks) {
  for (const std::string key :
       {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789", "a_b.c-d e"}) {
    EXPECT_EQ(ShownOf(Line(key, "x")).key, key);
  }
}

TEST(ShownLine, HidesAKeyThatMayBeAPieceOfAValue) {
  const SettingsEntry rows[] = {Line("postgres://user:secret@host?ssl", "true"),
                                Line("DotnetRootFolder: /r; password", "x"),
                                Line("c2VjcmV0", "="),
                                Line("c2VjcmV0", "\r"),
                                Line(std::string(65, 'a'), "x"),
                                Line("secret\xff", "x")};
  for (const SettingsEntry& row : rows) {
    EXPECT_EQ(ShownOf(row).key, std::nullopt) << row.key;
    EXPECT_EQ(ShownOf(row).value, std::nullopt) << row.key;
  }
}

TEST(ShownLine, OfALineThatSetsNothingOnlyBlanksAreShown) {
  EXPECT_EQ(ShownOf(Line("", "# password: secret")).value, std::nullopt);
  EXPECT_EQ(ShownOf(Line("", "=secret")).value, std::nullopt);
  EXPECT_EQ(ShownOf(Line("", " \t\r")).value, " \t\r");
  EXPECT_EQ(ShownOf(Line("", "")).value, "");
}

}  // namespace
}  // namespace doctor
