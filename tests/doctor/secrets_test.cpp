// What other programs keep in the settings does not leave the machine with a report.
#include <gtest/gtest.h>

#include "tests/doctor/installation.h"
#include "tests/support/doctor.h"
#include "tests/support/settings_file.h"
#include "tests/support/temp_folder.h"

namespace tests {
namespace {

constexpr const char* kMarker = "S3cr3t";

// Each line has the marker where a password may stand.
const std::string kSecrets =
    "DbPassword=S3cr3t\nDbPassword=S3cr3t again\nConnection=Server=a;Password=S3cr3t\nexport Token=\"S3cr3t\"\n"
    "postgres://user:S3cr3t@host?ssl=true\nS3cr3tInBase64==\nPassword: S3cr3t\n# S3cr3t\n[S3cr3t]\n=S3cr3t\n"
    "Other =S3cr3t \r\n";

void ExpectNoSecretIn(const Outcome& outcome) {
  EXPECT_EQ((outcome.out + outcome.err).find(kMarker), std::string::npos) << outcome;
}

TEST(Secrets, AreInNoReportWhereverTheLaunchEnds) {
  const std::string root = "DotnetRootFolder=" + std::string(kRoot) + "\n";
  for (const std::string& settings :
       {kSecrets + root, kSecrets, kSecrets + "Name=S3cr3t\xff\n" + root, "\xEF\xBB\xBF" + kSecrets,
        kSecrets + "DotnetRootFolder=/nothing\n" + root, std::string("S\0e\0c\0=\0S3cr3t\n\0", 16)}) {
    Installation installation;
    installation.Healthy().Settings(settings);

    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"--verbose"}, {"--json"}, {"--root", std::string(kRoot), "--verbose"}}) {
      const Outcome outcome = Doctor(arguments).Run();

      EXPECT_NE(outcome.out, "") << outcome;
      ExpectNoSecretIn(outcome);
    }
  }
}

TEST(Secrets, AreNotInTheReportForSupport) {
  Installation installation;
  installation.Healthy().Settings(kSecrets + "DotnetRootFolder=" + std::string(kRoot) + "\n");
  const TempFolder folder;

  const Outcome outcome = Doctor({"--report", folder / "report"}).Variable("DOTNET_Password", kMarker).Run();

  EXPECT_EQ(outcome.status, 0) << outcome;
  const std::string report = ReadFile(folder / "report");
  EXPECT_NE(report.find("DOTNET_Password\n"), std::string::npos) << report;
  EXPECT_EQ(report.find(kMarker), std::string::npos) << report;
}

TEST(Secrets, AreNotInTheLog) {
  Installation installation;
  installation.Healthy().Settings(kSecrets + "DotnetRootFolder=" + std::string(kRoot) + "\n");
  const TempFolder folder;

  const Outcome outcome = Doctor({"--log", folder / "walk.log"}).Run();

  EXPECT_EQ(outcome.status, 0) << outcome;
  const std::string log = ReadFile(folder / "walk.log");
  EXPECT_NE(log.find("'DotnetRootFolder', value = '/opt/morvath/dotnet'"), std::string::npos) << log;
  EXPECT_EQ(log.find(kMarker), std::string::npos) << log;
}

}  // namespace
}  // namespace tests
