// applescript-run FILE: compiles and runs a script file (UTF-8, or UTF-16 with a
// byte-order mark). Exit 0 on success; otherwise the error number and a message
// on standard error, and exit 1.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/applescript/AppleScriptMBS.h"

namespace {

std::u16string FromUtf16(const std::string& bytes, bool bigEndian) {
  std::u16string text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
    auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
    text += static_cast<char16_t>(hi << 8 | lo);
  }
  return text;
}

// Malformed UTF-8 becomes U+FFFD, which no script accepts outside a string.
std::u16string FromUtf8(const std::string& bytes) {
  std::u16string text;
  size_t i = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (i < bytes.size()) {
    auto c = static_cast<unsigned char>(bytes[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    char32_t code = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
    bool ok = extra >= 0 && i + extra < bytes.size();
    for (int k = 1; ok && k <= extra; ++k) {
      auto d = static_cast<unsigned char>(bytes[i + k]);
      ok = (d & 0xC0) == 0x80;
      code = code << 6 | (d & 0x3F);
    }
    if (!ok || code > 0x10FFFF) {
      text += u'\uFFFD';
      ++i;
      continue;
    }
    i += extra + 1;
    if (code >= 0x10000) {
      text += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      text += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      text += static_cast<char16_t>(code);
    }
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: applescript-run FILE\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "-43 Can't read " << argv[1] << ".\n";
    return 1;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::u16string text;
  if (bytes.compare(0, 2, "\xFF\xFE") == 0) {
    text = FromUtf16(bytes, false);
  } else if (bytes.compare(0, 2, "\xFE\xFF") == 0) {
    text = FromUtf16(bytes, true);
  } else {
    text = FromUtf8(bytes);
  }
  AppleScriptMBS script;
  script.UnicodeText = true;
  script.Compile(text);
  script.Execute();
  if (script.Lasterror != 0) {
    std::cerr << script.Lasterror << " " << script.LasterrorMessage << "\n";
    return 1;
  }
  return 0;
}
