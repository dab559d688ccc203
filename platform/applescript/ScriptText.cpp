#include "platform/applescript/ScriptText.h"

namespace applescript {
namespace {

void Append(std::u16string& text, char32_t code) {
  if (code >= 0x10000) {
    text += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
    text += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
  } else {
    text += static_cast<char16_t>(code);
  }
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Half of a surrogate pair on its own, or a last odd byte, becomes U+FFFD.
std::u16string FromUtf16(const std::string& bytes, bool bigEndian) {
  std::u16string units;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
    auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
    units += static_cast<char16_t>(hi << 8 | lo);
  }
  std::u16string text;
  for (size_t i = 0; i < units.size(); ++i) {
    char16_t c = units[i];
    if (IsHighSurrogate(c) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
      text += c;
      text += units[++i];
    } else {
      text += IsHighSurrogate(c) || IsLowSurrogate(c) ? u'\uFFFD' : c;
    }
  }
  if (bytes.size() > 2 && bytes.size() % 2 == 1) text += u'\uFFFD';
  return text;
}

// Only the shortest form of a scalar value is UTF-8: overlong forms, surrogates and
// values past U+10FFFF are malformed like any stray byte, and each malformed
// sequence (its longest start that could have been valid) becomes one U+FFFD.
std::u16string FromUtf8(const std::string& bytes, size_t i) {
  std::u16string text;
  while (i < bytes.size()) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      text += static_cast<char16_t>(c);
      ++i;
      continue;
    }
    int extra = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) low = 0xA0;   // overlong below U+0800
      if (c == 0xED) high = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) low = 0x90;   // overlong below U+10000
      if (c == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
      text += u'\uFFFD';  // C0, C1, F5-FF (never in UTF-8) or a stray continuation byte
      ++i;
      continue;
    }
    char32_t code = c & (0x3F >> extra);
    int k = 1;
    for (; k <= extra && i + k < bytes.size(); ++k) {
      auto d = static_cast<unsigned char>(bytes[i + k]);
      if (d < low || d > high) break;
      low = 0x80;
      high = 0xBF;
      code = code << 6 | (d & 0x3F);
    }
    if (k <= extra) {
      text += u'\uFFFD';
      i += k;
      continue;
    }
    Append(text, code);
    i += extra + 1;
  }
  return text;
}

}  // namespace

std::u16string Utf16FromUtf8(const std::string& utf8) { return FromUtf8(utf8, 0); }

std::u16string DecodeScriptFile(const std::string& bytes) {
  if (bytes.compare(0, 2, "\xFF\xFE") == 0) return FromUtf16(bytes, false);
  if (bytes.compare(0, 2, "\xFE\xFF") == 0) return FromUtf16(bytes, true);
  return FromUtf8(bytes, bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0);
}

}  // namespace applescript
