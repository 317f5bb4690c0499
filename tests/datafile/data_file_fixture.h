// Data files for the datafile and viewer tests: the header as a run writes
// it, rows in the file's fixed widths, and a private temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temporary_folder.h"

inline std::string DataHeader(int channel, int year, int month, int day) {
  return "Canal N " + std::to_string(channel) +
         "\r\n71.0\r\n 1.00000000000000E+0000\r\n-1.00000000000000E+0000\r\n" +
         std::to_string(year) + "\r\n" + std::to_string(month) + "\r\n" + std::to_string(day) +
         "\r\n";
}

// One row: I9 F8.2 F8.2 and CR LF.
inline std::string DataRowLine(int elapsed, double uc, double uw) {
  char line[64];
  std::snprintf(line, sizeof line, "%9d%8.2f%8.2f\r\n", elapsed, uc, uw);
  return line;
}

// A Hold step's row: I9 F8.2 F8.2 F8.2 and CR LF.
inline std::string HoldRowLine(int elapsed, double uc, double uw, double current) {
  char line[80];
  std::snprintf(line, sizeof line, "%9d%8.2f%8.2f%8.2f\r\n", elapsed, uc, uw, current);
  return line;
}

class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTemporaryFolder("telvorant-data");
  }

  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string PathOf(const char* name) const { return (folder_ / name).string(); }

  static void WriteFile(const std::string& path, const std::string& bytes, bool append = false) {
    std::ofstream file(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    file << bytes;
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

 private:
  std::filesystem::path folder_;
};
