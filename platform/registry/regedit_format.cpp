// Registry export text: a header line, then one "[HIVE\...]" section per
// key, parent before children, each followed by its values.
//
// Writing: the default value as @, others as "name"; a REG_SZ of printable
// text ending in exactly one zero as "text" (\\ and \" escaped), any other
// data as hex: (REG_BINARY) or hex(N): bytes, wrapped as regedit wraps them.
// Names are written as their code page bytes, as regedit writes them; only
// what would break the line or read back otherwise is escaped: control
// bytes, and in key names "\" and a "%" or "]" that would be misread, as %HH;
// in quoted names line ends and zeros as regedit escapes them (\n, \r, \0),
// other control bytes as \xHH. Version 5.00 text is the same text in UTF-16,
// the text types' hex data in UTF-16 too.
//
// Reading takes what regedit and a person editing by hand write: indented
// lines, ";" comments on their own line or after a section or value, blanks
// around "=" and the commas of hex lists, a trailing comma, either letter
// case in hex digits, keywords and hive names, a last line without its line
// end, dword: values, \n, \r and \0 in quoted texts, a REGEDIT4 file saved
// as UTF-8 with its byte-order mark, and the %HH escapes that older stores
// wrote for every byte outside printable ASCII.
#include "platform/registry/regedit_format.h"

#include <optional>
#include <utility>

#include "platform/registry/registry.h"
#include "platform/text/code_page.h"

namespace {

// What regedit writes for line ends and zeros in a quoted text, and the byte
// each stands for.
constexpr struct {
  char letter;
  char byte;
} kQuotedEscapes[] = {{'n', '\n'}, {'r', '\r'}, {'0', '\0'}};

constexpr std::string_view kRegedit4Header = "REGEDIT4";
constexpr std::string_view kVersion5Header = "Windows Registry Editor Version 5.00";
constexpr std::string_view kCurrentUser = "HKEY_CURRENT_USER";
constexpr std::string_view kOtherHives[] = {
    "HKEY_CLASSES_ROOT",   "HKEY_LOCAL_MACHINE", "HKEY_USERS",
    "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA",      "HKEY_PERFORMANCE_DATA",
};
constexpr std::string_view kUtf16Mark = "\xFF\xFE";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// regedit breaks a hex line once it is longer than this.
constexpr size_t kHexLineWidth = 76;

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr char kLoneReturn[] = "a line end of CR alone (lines must end in CR LF or LF)";

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Data of these types are text, in UTF-16 in a Version 5.00 file.
bool IsTextType(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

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

// The bytes whose %HH in a key name reads as an escape: those older stores
// escaped, and "]". Any other "%" is the character itself.
bool IsKeyNameEscape(unsigned char byte) {
  return IsControl(byte) || byte >= 0x80 || byte == '%' || byte == '\\' || byte == ']';
}

size_t SkipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

// Nothing but blanks, or blanks and a comment.
bool IsBlankOrComment(std::string_view text) {
  const size_t at = SkipBlanks(text, 0);
  return at == text.size() || text[at] == ';';
}

// --- writing ---

struct Writer {
  RegeditForm form;
  std::string out;
};

// A "]" that blanks and ";" follow would end the section line there.
bool EndsSectionEarly(std::string_view name, size_t at) {
  const size_t next = SkipBlanks(name, at + 1);
  return next < name.size() && name[next] == ';';
}

bool ReadsAsEscape(std::string_view name, size_t at) {
  const auto byte = HexPair(name, at + 1);
  return byte && IsKeyNameEscape(*byte);
}

void AppendKeyName(std::string& out, std::string_view name) {
  for (size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    const bool escaped = IsControl(byte) || byte == '\\' ||
                         (byte == '%' && ReadsAsEscape(name, i)) ||
                         (byte == ']' && EndsSectionEarly(name, i));
    if (escaped) {
      out += '%';
      AppendHexByte(out, byte);
    } else {
      out += name[i];
    }
  }
}

// The letter regedit escapes `byte` with, or 0.
char QuotedEscapeOf(char byte) {
  for (const auto& escape : kQuotedEscapes) {
    if (escape.byte == byte) return escape.letter;
  }
  return '\0';
}

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (const char letter = QuotedEscapeOf(c); letter != '\0') {
      out += '\\';
      out += letter;
    } else if (IsControl(byte)) {
      out += "\\x";
      AppendHexByte(out, byte);
    } else {
      out += c;
    }
  }
  out += '"';
}

// Bytes a quoted text may hold: printable ASCII, and in UTF-16 text the code
// page's printable characters beyond it.
bool IsQuotable(unsigned char byte, RegeditForm form) {
  if (byte < 0x80) return !IsControl(byte);
  return form == RegeditForm::kVersion5 && CodePageCharacter(byte) >= 0xA0;
}

bool IsPlainText(const RegistryValue& value, RegeditForm form) {
  if (value.type != REG_SZ || value.data.empty() || value.data.back() != 0) {
    return false;
  }
  for (size_t i = 0; i + 1 < value.data.size(); ++i) {
    if (!IsQuotable(value.data[i], form)) {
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

std::string HexBytesOf(const RegistryValue& value, RegeditForm form) {
  const std::string_view bytes(reinterpret_cast<const char*>(value.data.data()),
                               value.data.size());
  if (form == RegeditForm::kVersion5 && IsTextType(value.type)) return Utf16FromCodePage(bytes);
  return std::string(bytes);
}

void AppendHexData(Writer& writer, const RegistryValue& value, size_t lineStart) {
  std::string& out = writer.out;
  AppendTypePrefix(out, value.type);
  const std::string bytes = HexBytesOf(value, writer.form);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) {
      out += ',';
      if (out.size() - lineStart > kHexLineWidth) {
        out += "\\\n  ";
        lineStart = out.size() - 2;
      }
    }
    AppendHexByte(out, static_cast<unsigned char>(bytes[i]));
  }
}

void AppendValue(Writer& writer, const RegistryValue& value) {
  std::string& out = writer.out;
  const size_t lineStart = out.size();
  if (value.name.empty()) {
    out += '@';
  } else {
    AppendQuoted(out, value.name);
  }
  out += '=';
  if (IsPlainText(value, writer.form)) {
    const auto* text = reinterpret_cast<const char*>(value.data.data());
    AppendQuoted(out, std::string_view(text, value.data.size() - 1));
  } else {
    AppendHexData(writer, value, lineStart);
  }
  out += '\n';
}

void AppendSection(Writer& writer, const RegistryKey& key, const std::string& path) {
  writer.out += '[';
  writer.out += path;
  writer.out += "]\n";
  for (const RegistryValue& value : key.values) {
    AppendValue(writer, value);
  }
  writer.out += '\n';
}

void AppendSubkeys(Writer& writer, const RegistryKey& key, std::string& path) {
  for (const RegistryKey& subkey : key.subkeys) {
    const size_t length = path.size();
    path += '\\';
    AppendKeyName(path, subkey.name);
    AppendSection(writer, subkey, path);
    AppendSubkeys(writer, subkey, path);
    path.resize(length);
  }
}

std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// --- reading ---

// The file as code page text, and per line how many characters became '?'.
struct DecodedText {
  std::string text;
  std::vector<size_t> replacedPerLine;
  bool fromCharacters;  // decoded from UTF-16 or UTF-8, not taken as bytes
};

std::optional<DecodedText> DecodeUtf16(std::string_view bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  DecodedText decoded{{}, {}, true};
  size_t start = 0;
  for (size_t at = 0; at <= bytes.size(); at += 2) {
    const bool end = at == bytes.size();
    if (!end && (bytes[at] != '\n' || bytes[at + 1] != '\0')) continue;
    size_t replaced = 0;
    decoded.text += CodePageFromUtf16(bytes.substr(start, at - start), replaced);
    if (!end) decoded.text += '\n';
    decoded.replacedPerLine.push_back(replaced);
    start = at + 2;
  }
  return decoded;
}

// A Version 5.00 file that was saved as UTF-8, or any file with the UTF-8
// byte-order mark.
DecodedText DecodeUtf8Lines(std::string_view text) {
  DecodedText decoded{{}, {}, true};
  while (true) {
    const size_t end = text.find('\n');
    size_t replaced = 0;
    decoded.text += CodePageFromUtf8(text.substr(0, end), replaced);
    decoded.replacedPerLine.push_back(replaced);
    if (end == std::string_view::npos) return decoded;
    decoded.text += '\n';
    text.remove_prefix(end + 1);
  }
}

std::optional<DecodedText> Decode(std::string_view bytes) {
  if (bytes.starts_with(kUtf16Mark)) return DecodeUtf16(bytes.substr(kUtf16Mark.size()));
  if (bytes.size() >= 2 && bytes[0] != '\0' && bytes[1] == '\0') return DecodeUtf16(bytes);
  if (bytes.starts_with(kUtf8Mark)) return DecodeUtf8Lines(bytes.substr(kUtf8Mark.size()));
  return DecodedText{std::string(bytes), {}, false};
}

// Lines without the blanks around them and their line end.
struct LineReader {
  std::string_view rest;
  size_t number = 0;  // of the line last read

  bool Next(std::string_view& line) {
    if (rest.empty()) return false;
    const size_t end = rest.find('\n');
    line = rest.substr(0, end);
    rest = (end == std::string_view::npos) ? std::string_view() : rest.substr(end + 1);
    ++number;
    line.remove_prefix(SkipBlanks(line, 0));
    while (!line.empty() && (line.back() == '\r' || IsBlank(line.back()))) {
      line.remove_suffix(1);
    }
    return true;
  }
};

// A value line's text up to its comment, and whether it goes on in the next
// line (it ends in "\" outside a quoted text).
struct LineContent {
  std::string_view text;
  bool continues;
};

LineContent ContentOf(std::string_view line) {
  bool quoted = false;
  size_t end = 0;
  for (; end < line.size(); ++end) {
    const char c = line[end];
    if (quoted && c == '\\') {
      ++end;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && c == ';') {
      break;
    }
  }
  std::string_view text = line.substr(0, end);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return LineContent{text, !quoted && !text.empty() && text.back() == '\\'};
}

std::string DecodeKeyName(std::string_view text) {
  std::string name;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto escaped = (text[i] == '%') ? HexPair(text, i + 1) : std::nullopt;
    if (escaped && IsKeyNameEscape(*escaped)) {
      name += static_cast<char>(*escaped);
      i += 2;
    } else {
      name += text[i];
    }
  }
  return name;
}

// The byte of "\n", "\r" or "\0"; `letter` itself for any other.
char EscapedByte(char letter) {
  for (const auto& escape : kQuotedEscapes) {
    if (escape.letter == letter) return escape.byte;
  }
  return letter;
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
    } else if (const char byte = EscapedByte(escaped); byte != escaped) {
      text += byte;
    } else if (escaped == 'x' && hexEscapes && HexPair(line, at + 1)) {
      text += static_cast<char>(*HexPair(line, at + 1));
      at += 2;
    } else {
      return false;
    }
  }
  return false;
}

// "00, 1f,..." with blanks around the commas and perhaps one after the last
// byte; possibly empty.
bool ReadHexList(std::string_view list, std::vector<BYTE>& bytes) {
  size_t at = 0;
  while (true) {
    at = SkipBlanks(list, at);
    if (at == list.size()) return true;
    const size_t start = at;
    unsigned value = 0;
    for (; at < list.size() && at - start < 3 && HexValue(list[at]); ++at) {
      value = value * 16 + *HexValue(list[at]);
    }
    if (at == start || at - start > 2) return false;
    bytes.push_back(static_cast<BYTE>(value));
    at = SkipBlanks(list, at);
    if (at == list.size()) return true;
    if (list[at] != ',') return false;
    ++at;
  }
}

// One to eight hex digits, as in "hex(7):" and "dword:".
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

bool StartsWithWord(std::string_view text, std::string_view word) {
  return text.size() >= word.size() && SameWithoutCase(text.substr(0, word.size()), word);
}

struct Parser {
  RegeditTree& tree;
  RegeditReading& reading;
  const DecodedText& decoded;
  LineReader lines;
  RegistryKey* current = nullptr;
  bool currentIsUser = false;
  KeyPath currentPath;

  bool Fail(const char* problem) { return FailAt(lines.number, problem); }

  bool FailAt(size_t line, const char* problem) {
    reading.ok = false;
    reading.line = line;
    reading.problem = problem;
    return false;
  }

  // The next line; false at the end of the text, and with `bad` set for a
  // line that holds a CR of its own (an old Mac file is all one line).
  bool NextLine(std::string_view& line, bool& bad) {
    if (!lines.Next(line)) return false;
    bad = line.find('\r') != std::string_view::npos && !Fail(kLoneReturn);
    return true;
  }

  size_t ReplacedOnLine() const {
    const size_t index = lines.number - 1;
    return index < decoded.replacedPerLine.size() ? decoded.replacedPerLine[index] : 0;
  }

  void CountReplaced(size_t count) {
    if (count == 0 || !currentIsUser) return;
    if (!reading.replaced.empty() && reading.replaced.back().key == currentPath) {
      reading.replaced.back().count += count;
      return;
    }
    reading.replaced.push_back(ReplacedCharacters{currentPath, count});
  }

  RegistryKey* HiveNamed(std::string_view name) {
    currentIsUser = SameWithoutCase(name, kCurrentUser);
    if (currentIsUser) return &tree.currentUser;
    for (const std::string_view hive : kOtherHives) {
      if (SameWithoutCase(name, hive)) return &ObtainSubkey(tree.otherHives, name);
    }
    return nullptr;
  }

  // "[HKEY_CURRENT_USER\a\b]": the key, created with those above it.
  bool ReadSection(std::string_view line) {
    if (line.size() > 1 && line[1] == '-') return Fail("a key deletion");
    size_t close = line.find(']', 1);
    while (close != std::string_view::npos && !IsBlankOrComment(line.substr(close + 1))) {
      close = line.find(']', close + 1);
    }
    if (close == std::string_view::npos) return Fail("a key without its closing ]");
    std::string_view inner = line.substr(1, close - 1);
    size_t separator = inner.find('\\');
    RegistryKey* hive = HiveNamed(inner.substr(0, separator));
    if (hive == nullptr) return Fail("a key of no known hive");
    KeyPath path;
    while (separator != std::string_view::npos) {
      inner.remove_prefix(separator + 1);
      separator = inner.find('\\');
      const std::string_view name = inner.substr(0, separator);
      if (name.empty()) return Fail("an empty key name");
      if (path.size() == kDeepestKeyPath) return Fail("a key deeper than the registry allows");
      path.push_back(DecodeKeyName(name));
    }
    bool created = false;
    current = &ObtainKey(*hive, path, created);
    currentPath = std::move(path);
    CountReplaced(ReplacedOnLine());
    return true;
  }

  // The value's text with its continuation lines ("...,\") joined; only a
  // hex list goes on, and never into a key or value of its own.
  bool JoinContinuations(std::string_view first, std::string& logical, size_t& replaced,
                         bool& continued) {
    LineContent content = ContentOf(first);
    logical.assign(content.text);
    replaced = ReplacedOnLine();
    continued = content.continues;
    while (content.continues) {
      logical.pop_back();
      std::string_view next;
      bool bad = false;
      if (!NextLine(next, bad)) return Fail("a line ending in \\ is the last line");
      if (bad) return false;
      if (next.starts_with('[') || next.starts_with('"') || next.starts_with('@')) {
        return Fail("a line ending in \\ followed by a key or value instead of more hex bytes");
      }
      replaced += ReplacedOnLine();
      content = ContentOf(next);
      logical += content.text;
    }
    return true;
  }

  bool ReadHexData(std::string_view data, DWORD& type, std::vector<BYTE>& bytes,
                   size_t& replaced) {
    size_t listStart = 4;
    type = REG_BINARY;
    if (data[3] == '(') {
      const size_t close = data.find(')');
      if (close == std::string_view::npos || close + 1 >= data.size() || data[close + 1] != ':' ||
          !ReadHexNumber(data.substr(4, close - 4), type)) {
        return Fail("bad hex data");
      }
      listStart = close + 2;
    } else if (data[3] != ':') {
      return Fail("bad hex data");
    }
    if (!ReadHexList(data.substr(listStart), bytes)) return Fail("bad hex data");
    if (reading.form == RegeditForm::kVersion5 && IsTextType(type) && bytes.size() % 2 == 0) {
      const std::string text = CodePageFromUtf16(
          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), replaced);
      bytes.assign(text.begin(), text.end());
    }
    return true;
  }

  bool ReadDword(std::string_view digits, DWORD& type, std::vector<BYTE>& bytes) {
    DWORD number = 0;
    if (!ReadHexNumber(digits, number)) return Fail("bad dword data");
    type = REG_DWORD;
    for (int shift = 0; shift < 32; shift += 8) {
      bytes.push_back(static_cast<BYTE>(number >> shift));
    }
    return true;
  }

  bool ReadData(std::string_view data, DWORD& type, std::vector<BYTE>& bytes, size_t& replaced) {
    if (data.starts_with('-')) return Fail("a value deletion");
    if (data.starts_with('"')) {
      std::string text;
      size_t at = 0;
      if (!ReadQuoted(data, at, false, text) || at != data.size()) {
        return Fail("a broken quoted text");
      }
      type = REG_SZ;
      bytes.assign(text.begin(), text.end());
      bytes.push_back(0);
      return true;
    }
    if (StartsWithWord(data, "hex") && data.size() > 3) return ReadHexData(data, type, bytes, replaced);
    if (StartsWithWord(data, "dword:")) return ReadDword(data.substr(6), type, bytes);
    return Fail("value data of no known form");
  }

  bool ReadValue(std::string_view first) {
    if (current == nullptr) return Fail("a value before any key");
    std::string logical;
    size_t replaced = 0;
    const size_t firstLine = lines.number;
    bool continued = false;
    if (!JoinContinuations(first, logical, replaced, continued)) return false;
    std::string name;
    size_t at = 0;
    if (logical.starts_with('@')) {
      at = 1;
    } else if (!ReadQuoted(logical, at, true, name)) {
      return Fail("a broken quoted name");
    }
    at = SkipBlanks(logical, at);
    if (at >= logical.size() || logical[at] != '=') return Fail("a value without =");
    at = SkipBlanks(logical, at + 1);
    if (continued && !StartsWithWord(std::string_view(logical).substr(at), "hex")) {
      return FailAt(firstLine, "a line ending in \\ after data that are not hex bytes");
    }
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
    if (!ReadData(std::string_view(logical).substr(at), type, bytes, replaced)) return false;
    SetValue(*current, name, type, std::move(bytes));
    CountReplaced(replaced);
    return true;
  }

  bool ReadHeader() {
    std::string_view line;
    bool bad = false;
    while (NextLine(line, bad)) {
      if (bad) return false;
      if (line.empty()) continue;
      if (SameWithoutCase(line, kRegedit4Header)) {
        reading.form = RegeditForm::kRegedit4;
        return true;
      }
      if (SameWithoutCase(line, kVersion5Header)) {
        reading.form = RegeditForm::kVersion5;
        return true;
      }
      break;
    }
    return Fail("not a registry export");
  }

  bool ReadBody() {
    std::string_view line;
    bool bad = false;
    while (NextLine(line, bad)) {
      if (bad) return false;
      if (line.empty() || line.front() == ';') continue;
      const bool read = line.front() == '[' ? ReadSection(line) : ReadValue(line);
      if (!read) return false;
    }
    return true;
  }
};

}  // namespace

std::string WriteRegeditText(const RegeditTree& tree) {
  Writer writer{RegeditForm::kRegedit4, std::string(kRegedit4Header) + "\n\n"};
  std::string path(kCurrentUser);
  if (!tree.currentUser.values.empty()) {
    AppendSection(writer, tree.currentUser, path);
  }
  AppendSubkeys(writer, tree.currentUser, path);
  for (const RegistryKey& hive : tree.otherHives.subkeys) {
    std::string hivePath = hive.name;
    if (!hive.values.empty() || hive.subkeys.empty()) {
      AppendSection(writer, hive, hivePath);
    }
    AppendSubkeys(writer, hive, hivePath);
  }
  return writer.out;
}

std::string WriteRegeditExport(const RegistryKey& key, const KeyPath& path, RegeditForm form) {
  const std::string_view header =
      form == RegeditForm::kVersion5 ? kVersion5Header : kRegedit4Header;
  Writer writer{form, std::string(header) + "\n\n"};
  std::string text(kCurrentUser);
  for (const std::string& name : path) {
    text += '\\';
    AppendKeyName(text, name);
  }
  AppendSection(writer, key, text);
  AppendSubkeys(writer, key, text);
  const std::string lines = WithCrLf(writer.out);
  if (form == RegeditForm::kRegedit4) return lines;
  return std::string(kUtf16Mark) + Utf16FromCodePage(lines);
}

RegeditReading ReadRegeditText(std::string_view bytes, RegeditTree& tree) {
  RegeditReading reading{true, RegeditForm::kRegedit4, 0, nullptr, {}};
  if (bytes.empty()) return reading;
  std::optional<DecodedText> decoded = Decode(bytes);
  if (!decoded) {
    reading = RegeditReading{false, RegeditForm::kVersion5, 1, "not a registry export", {}};
    return reading;
  }
  Parser header{tree, reading, *decoded, LineReader{decoded->text}, nullptr, false, {}};
  if (!header.ReadHeader()) return reading;
  if (reading.form == RegeditForm::kVersion5 && !decoded->fromCharacters) {
    decoded = DecodeUtf8Lines(decoded->text);
  }
  // The header again, now that the text is known.
  Parser parser{tree, reading, *decoded, LineReader{decoded->text}, nullptr, false, {}};
  if (parser.ReadHeader()) parser.ReadBody();
  return reading;
}
