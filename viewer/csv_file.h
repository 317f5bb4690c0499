// CSV files written through one fixed buffer, numbers by std::to_chars: the
// rows' exports are the large ones (a million rows is some 60 MB).
#pragma once

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

inline constexpr std::size_t kCsvBufferBytes = 1 << 20;
inline constexpr std::size_t kCsvLongestRow = 160;

// A file written through one buffer; every failure is remembered, reported
// once at the end.
class CsvFile {
 public:
  explicit CsvFile(const char* path)
      : path_(path), file_(std::fopen(path, "wb")), buffer_(new char[kCsvBufferBytes]) {
    error_ = file_ == nullptr ? errno : 0;
  }
  ~CsvFile() {
    if (file_ != nullptr) {
      std::fclose(file_);
    }
  }
  CsvFile(const CsvFile&) = delete;
  CsvFile& operator=(const CsvFile&) = delete;

  // Room for one row at least.
  char* Reserve() {
    if (used_ + kCsvLongestRow > kCsvBufferBytes) {
      Flush();
    }
    return buffer_.get() + used_;
  }
  void Commit(char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }
  void Append(const std::string& text) {
    if (text.size() > kCsvLongestRow) {
      Flush();
      if (file_ != nullptr && error_ == 0 &&
          std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
        error_ = errno != 0 ? errno : EIO;
      }
      return;
    }
    char* at = Reserve();
    std::memcpy(at, text.data(), text.size());
    Commit(at + text.size());
  }
  bool Close(std::string* problem) {
    Flush();
    if (file_ != nullptr && std::fclose(file_) != 0 && error_ == 0) {
      error_ = errno != 0 ? errno : EIO;
    }
    file_ = nullptr;
    if (error_ != 0) {
      *problem = std::string(path_) + ": " + std::strerror(error_);
      return false;
    }
    return true;
  }

 private:
  void Flush() {
    if (file_ != nullptr && error_ == 0 && used_ > 0 &&
        std::fwrite(buffer_.get(), 1, used_, file_) != used_) {
      error_ = errno != 0 ? errno : EIO;
    }
    used_ = 0;
  }

  const char* path_;
  std::FILE* file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  int error_ = 0;
};

inline char* Integer(char* at, long long value) {
  return std::to_chars(at, at + 24, value).ptr;
}

// Hundredths as a number with two decimals: -1234 is "-12.34".
inline char* TwoDecimals(char* at, std::int32_t hundredths) {
  long long value = hundredths;
  if (value < 0) {
    *at++ = '-';
    value = -value;
  }
  at = Integer(at, value / 100);
  *at++ = '.';
  *at++ = static_cast<char>('0' + value / 10 % 10);
  *at++ = static_cast<char>('0' + value % 10);
  return at;
}

inline char* Text(char* at, std::string_view text) {
  if (!text.empty()) {
    std::memcpy(at, text.data(), text.size());
  }
  return at + text.size();
}

