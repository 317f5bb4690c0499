// REGEDIT4 text: a header line, then one "[HKEY_CURRENT_USER\...]" section
// per key, parent before children, each followed by its values.
//
// Values: the default value as @, others as "name"; a REG_SZ of printable
// text ending in exactly one zero as "text" (\\ and \" escaped), any other
// data as hex: (REG_BINARY) or hex(N): bytes, wrapped as regedit wraps them.
// Names may hold any byte, so beyond regedit's own escapes a key name writes
// "%", "\" and bytes outside printable ASCII as %HH, and a quoted name writes
// them as \xHH: every line stays one line and every name reads back exactly.
// Files from regedit itself (CRLF, dword:, raw code-page bytes) read too.
#include "platform/registry/regedit_format.h"

#include <optional>

#include "platform/registry/registry.h"

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kRootName = "HKEY_CURRENT_USER";
// regedit breaks a hex line once it is longer than this.
constexpr size_t kHexLineWidth = 76;

constexpr char kHexDigits[] = "0123456789abcdef";

bool IsPrintable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

std::optional<unsigned> HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return std::nullopt;
}

// Two hex digits at `text[at]` as one byte.
std::optional<unsigned char> HexPair(std::string_view text, size_t at) {
  if (at + 2 > text.size()) return std::nullopt;
  const auto high = HexValue(text[at]);
  const auto low = HexValue(text[at + 1]);
  if (!high || !low) return std::nullopt;
  return static_cast<unsigned char>(*high * 16 + *low);
}

void AppendHexByte(std::string& out, unsigned char byte) {
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

// --- writing ---

void AppendKeyName(std::string& out, std::string_view name) {
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsPrintable(byte) && c != '%' && c != '\\') {
      out += c;
    } else {
      out += '%';
      AppendHexByte(out, byte);
    }
  }
}

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (IsPrintable(byte)) {
      out += c;
    } else {
      out += "\\x";
      AppendHexByte(out, byte);
    }
  }
  out += '"';
}

bool IsPlainText(const RegistryValue& value) {
  if (value.type != REG_SZ || value.data.empty() || value.data.back() != 0) {
    return false;
  }
  for (size_t i = 0; i + 1 < value.data.size(); ++i) {
    if (!IsPrintable(value.data[i])) {
      return false;
    }
  }
  return true;
}

void AppendTypePrefix(std::string& out, DWORD type) {
  if (type == REG_BINARY) {
    out += "hex:";
    return;
  }
  std::string digits;
  do {
    digits.insert(digits.begin(), kHexDigits[type & 0x0F]);
    type >>= 4;
  } while (type != 0);
  out += "hex(" + digits + "):";
}

void AppendHexData(std::string& out, const RegistryValue& value, size_t lineStart) {
  AppendTypePrefix(out, value.type);
  for (size_t i = 0; i < value.data.size(); ++i) {
    if (i > 0) {
      out += ',';
      if (out.size() - lineStart > kHexLineWidth) {
        out += "\\\n  ";
        lineStart = out.size() - 2;
      }
    }
    AppendHexByte(out, value.data[i]);
  }
}

void AppendValue(std::string& out, const RegistryValue& value) {
  const size_t lineStart = out.size();
  if (value.name.empty()) {
    out += '@';
  } else {
    AppendQuoted(out, value.name);
  }
  out += '=';
  if (IsPlainText(value)) {
    const auto* text = reinterpret_cast<const char*>(value.data.data());
    AppendQuoted(out, std::string_view(text, value.data.size() - 1));
  } else {
    AppendHexData(out, value, lineStart);
  }
  out += '\n';
}

void AppendSection(std::string& out, const RegistryKey& key, const std::string& path) {
  out += '[';
  out += path;
  out += "]\n";
  for (const RegistryValue& value : key.values) {
    AppendValue(out, value);
  }
  out += '\n';
}

void AppendSubkeys(std::string& out, const RegistryKey& key, std::string& path) {
  for (const RegistryKey& subkey : key.subkeys) {
    const size_t length = path.size();
    path += '\\';
    AppendKeyName(path, subkey.name);
    AppendSection(out, subkey, path);
    AppendSubkeys(out, subkey, path);
    path.resize(length);
  }
}

// --- reading ---

// Lines without their line end and trailing blanks.
struct LineReader {
  std::string_view rest;

  bool Next(std::string_view& line) {
    if (rest.empty()) return false;
    const size_t end = rest.find('\n');
    line = rest.substr(0, end);
    rest = (end == std::string_view::npos) ? std::string_view() : rest.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
      line.remove_suffix(1);
    }
    return true;
  }
};

std::string DecodeKeyName(std::string_view text) {
  std::string name;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto escaped = (text[i] == '%') ? HexPair(text, i + 1) : std::nullopt;
    if (escaped) {
      name += static_cast<char>(*escaped);
      i += 2;
    } else {
      name += text[i];
    }
  }
  return name;
}

// "[HKEY_CURRENT_USER\a\b]": the key, created with those above it; none for a
// key deeper than the registry allows.
RegistryKey* ReadSection(std::string_view line, RegistryKey& root) {
  if (line.size() < 2 || line.back() != ']') return nullptr;
  std::string_view inner = line.substr(1, line.size() - 2);
  size_t separator = inner.find('\\');
  if (!SameWithoutCase(inner.substr(0, separator), kRootName)) return nullptr;
  KeyPath path;
  while (separator != std::string_view::npos) {
    inner.remove_prefix(separator + 1);
    separator = inner.find('\\');
    const std::string_view name = inner.substr(0, separator);
    if (name.empty() || path.size() == kDeepestKeyPath) return nullptr;
    path.push_back(DecodeKeyName(name));
  }
  bool created = false;
  return &ObtainKey(root, path, created);
}

// A quoted text starting at `at`; `at` ends after the closing quote.
bool ReadQuoted(std::string_view line, size_t& at, bool hexEscapes, std::string& text) {
  if (at >= line.size() || line[at] != '"') return false;
  for (++at; at < line.size(); ++at) {
    const char c = line[at];
    if (c == '"') {
      ++at;
      return true;
    }
    if (c != '\\') {
      text += c;
      continue;
    }
    if (++at >= line.size()) return false;
    const char escaped = line[at];
    if (escaped == '\\' || escaped == '"') {
      text += escaped;
    } else if (escaped == 'x' && hexEscapes && HexPair(line, at + 1)) {
      text += static_cast<char>(*HexPair(line, at + 1));
      at += 2;
    } else {
      return false;
    }
  }
  return false;
}

// "00,1f,..." (possibly empty).
bool ReadHexBytes(std::string_view list, std::vector<BYTE>& bytes) {
  if (list.empty()) return true;
  while (true) {
    const size_t comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    if (item.empty() || item.size() > 2) return false;
    unsigned value = 0;
    for (const char c : item) {
      const auto digit = HexValue(c);
      if (!digit) return false;
      value = value * 16 + *digit;
    }
    bytes.push_back(static_cast<BYTE>(value));
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
}

// Up to eight hex digits, as in "hex(7):" and "dword:".
bool ReadHexNumber(std::string_view digits, DWORD& number) {
  if (digits.empty() || digits.size() > 8) return false;
  number = 0;
  for (const char c : digits) {
    const auto digit = HexValue(c);
    if (!digit) return false;
    number = number * 16 + *digit;
  }
  return true;
}

bool ReadData(std::string_view data, DWORD& type, std::vector<BYTE>& bytes) {
  if (data.starts_with('"')) {
    std::string text;
    size_t at = 0;
    if (!ReadQuoted(data, at, false, text) || at != data.size()) return false;
    type = REG_SZ;
    bytes.assign(text.begin(), text.end());
    bytes.push_back(0);
    return true;
  }
  if (data.starts_with("hex:")) {
    type = REG_BINARY;
    return ReadHexBytes(data.substr(4), bytes);
  }
  if (data.starts_with("hex(")) {
    const size_t close = data.find("):");
    return close != std::string_view::npos && ReadHexNumber(data.substr(4, close - 4), type) &&
           ReadHexBytes(data.substr(close + 2), bytes);
  }
  if (data.starts_with("dword:")) {
    DWORD number = 0;
    if (!ReadHexNumber(data.substr(6), number) || data.size() != 14) return false;
    type = REG_DWORD;
    for (int shift = 0; shift < 32; shift += 8) {
      bytes.push_back(static_cast<BYTE>(number >> shift));
    }
    return true;
  }
  return false;
}

bool ReadValueLine(std::string_view line, RegistryKey& key) {
  std::string name;
  size_t at = 0;
  if (line.starts_with('@')) {
    at = 1;
  } else if (!ReadQuoted(line, at, true, name)) {
    return false;
  }
  if (at >= line.size() || line[at] != '=') return false;
  DWORD type = REG_NONE;
  std::vector<BYTE> bytes;
  if (!ReadData(line.substr(at + 1), type, bytes)) return false;
  SetValue(key, name, type, std::move(bytes));
  return true;
}

// A value line with the hex continuation lines after it ("...,\").
bool JoinContinuations(LineReader& lines, std::string_view first, std::string& logical) {
  logical.assign(first);
  std::string_view next;
  while (!logical.empty() && logical.back() == '\\') {
    logical.pop_back();
    if (!lines.Next(next)) return false;
    while (!next.empty() && (next.front() == ' ' || next.front() == '\t')) {
      next.remove_prefix(1);
    }
    logical += next;
  }
  return true;
}

}  // namespace

std::string WriteRegeditText(const RegistryKey& root) {
  std::string out(kHeader);
  out += "\n\n";
  std::string path(kRootName);
  if (!root.values.empty()) {
    AppendSection(out, root, path);
  }
  AppendSubkeys(out, root, path);
  return out;
}

bool ReadRegeditText(std::string_view text, RegistryKey& root) {
  if (text.empty()) return true;
  LineReader lines{text};
  std::string_view line;
  if (!lines.Next(line) || line != kHeader) return false;
  RegistryKey* current = nullptr;
  std::string logical;
  while (lines.Next(line)) {
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      current = ReadSection(line, root);
      if (current == nullptr) return false;
      continue;
    }
    if (current == nullptr || !JoinContinuations(lines, line, logical) ||
        !ReadValueLine(logical, *current)) {
      return false;
    }
  }
  return true;
}
