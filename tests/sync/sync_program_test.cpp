// The program's command line: help, version, usage errors, a password
// refused before anything is tried, a missing folder, the schema.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "telvorant_version.h"
#include "tests/sync/sync_fixture.h"

namespace {

struct Outcome {
  int status;
  std::string output;
};

class SyncProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "telvorant-sync-cli-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  Outcome Run(const std::vector<std::string>& arguments) {
    const std::string output = folder_ + "/output.txt";
    const int status = sync_fixture::WaitForExit(sync_fixture::StartSync(arguments, output));
    return {status, sync_fixture::ReadText(output)};
  }

  std::string folder_;
};

TEST_F(SyncProgramTest, HelpAndVersionExitZero) {
  const Outcome help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--database", "--station", "--once", "--log", "--schema"}) {
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(Run({"--version"}).output, "telvorant-sync " TELVORANT_VERSION "\n");
}

TEST_F(SyncProgramTest, UsageErrorsNameTheirCauseThenTheUsage) {
  const struct {
    std::vector<std::string> arguments;
    const char* firstLine;
  } cases[] = {
      {{"--frobnicate", "--database", "dbname=x", "."},
       "telvorant-sync: unknown option --frobnicate"},
      {{"--database", "dbname=x"}, "telvorant-sync: no FOLDER given"},
      {{"."}, "telvorant-sync: --database is missing"},
      {{"--database"}, "telvorant-sync: option --database needs a value"},
  };
  for (const auto& usage : cases) {
    SCOPED_TRACE(usage.firstLine);
    const Outcome outcome = Run(usage.arguments);
    EXPECT_EQ(outcome.status, 2);
    const std::vector<std::string> lines = sync_fixture::LinesOf(outcome.output);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], usage.firstLine);
    EXPECT_EQ(lines[1].rfind("usage: telvorant-sync", 0), 0u);
  }
}

TEST_F(SyncProgramTest, DatabaseTextWithPasswordIsRefusedWithoutShowingIt) {
  for (const char* database : {"postgresql://lab:Secret99@db.example/telvorant",
                               "host=db.example dbname=telvorant password=Secret99",
                               "postgresql://lab@db.example/telvorant?password=Secret99"}) {
    SCOPED_TRACE(database);
    const Outcome outcome = Run({"--database", database, "--log", folder_ + "/sync.log", folder_});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(sync_fixture::LinesOf(outcome.output).size(), 1u) << outcome.output;
    EXPECT_NE(outcome.output.find("password"), std::string::npos);
    EXPECT_EQ(outcome.output.find("Secret99"), std::string::npos);
    EXPECT_EQ(sync_fixture::ReadText(folder_ + "/sync.log").find("Secret99"), std::string::npos);
  }
}

TEST_F(SyncProgramTest, MissingFolderIsOneLineAndStatusOne) {
  const std::string missing = folder_ + "/no-such-folder";
  for (const bool once : {true, false}) {
    std::vector<std::string> arguments{"--database", "host=/nonexistent dbname=x",
                                       "--log",      folder_ + "/sync.log",
                                       folder_,      missing};
    if (once) {
      arguments.push_back("--once");
    }
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.output, "telvorant-sync: " + missing + ": no such folder\n");
  }
}

TEST_F(SyncProgramTest, OnceWithoutServerIsOneLineAndStatusOne) {
  const Outcome outcome = Run({"--database", "host=" + folder_ + " dbname=x", "--log",
                               folder_ + "/sync.log", "--once", folder_});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(sync_fixture::LinesOf(outcome.output).size(), 1u) << outcome.output;
  EXPECT_EQ(outcome.output.rfind("telvorant-sync: database: ", 0), 0u) << outcome.output;
}

TEST_F(SyncProgramTest, SchemaPrintsEveryTableAndView) {
  const Outcome outcome = Run({"--schema"});
  EXPECT_EQ(outcome.status, 0);
  for (const char* statement :
       {"CREATE TABLE IF NOT EXISTS stations", "CREATE TABLE IF NOT EXISTS runs",
        "CREATE TABLE IF NOT EXISTS steps", "CREATE TABLE IF NOT EXISTS samples",
        "USING brin (elapsed_s)", "CREATE OR REPLACE VIEW cycle_summary",
        "CREATE OR REPLACE VIEW latest_sample"}) {
    EXPECT_NE(outcome.output.find(statement), std::string::npos) << statement;
  }
}

}  // namespace
