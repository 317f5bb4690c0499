// Fields of COPY's text format: tab between fields, a newline after a row,
// \N for a missing value. The data file's numbers have two decimals, and are
// written back with exactly those two.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

void AppendCopyInteger(std::string& out, int64_t value);
// A value held in hundredths, as the decimal it is: "3650.25", "-500", "0.5".
void AppendCopyHundredths(std::string& out, int64_t hundredths);
// A number with two decimals: "500.00".
void AppendCopyFixed2(std::string& out, double value);
void AppendCopyNull(std::string& out);
// A word without tabs, newlines or backslashes, as the data file's kinds are.
void AppendCopyWord(std::string& out, std::string_view word);
void AppendCopyTab(std::string& out);
void AppendCopyRowEnd(std::string& out);
