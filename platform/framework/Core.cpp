#include "platform/framework/Core.h"

#include <execinfo.h>

#include <QByteArray>
#include <QString>
#include <new>

namespace {

// One frame text from backtrace_symbols(): "binary(symbol+0x1f) [0xaddr]".
// The symbol between '(' and '+' is what the report wants; frames without one
// keep the whole text.
std::string FrameText(const char* raw) {
  std::string s(raw);
  auto open = s.find('(');
  auto plus = s.find('+', open == std::string::npos ? 0 : open);
  if (open != std::string::npos && plus != std::string::npos && plus > open + 1)
    return s.substr(open + 1, plus - open - 1);
  return s;
}

}  // namespace

RuntimeException::RuntimeException(std::string message) : Message(std::move(message)) {
  void* frames[64];
  int n = backtrace(frames, 64);
  char** symbols = backtrace_symbols(frames, n);
  if (!symbols) return;
  // Frame 0 is this constructor; callers start at 1.
  for (int i = 1; i < n; ++i) Stack.push_back(FrameText(symbols[i]));
  free(symbols);
}

std::shared_ptr<RuntimeException> CurrentException() {
  try {
    throw;
  } catch (const RuntimeException& e) {
    return e.Clone();
  } catch (const std::bad_alloc&) {
    return std::make_shared<OutOfMemoryException>("Out of memory");
  } catch (const std::out_of_range& e) {
    return std::make_shared<OutOfBoundsException>(e.what());
  } catch (const std::bad_cast& e) {
    return std::make_shared<IllegalCastException>(e.what());
  } catch (const std::exception& e) {
    return std::make_shared<RuntimeException>(e.what());
  } catch (...) {
    return std::make_shared<RuntimeException>("Unknown exception");
  }
}

std::string Str(long long n) { return std::to_string(n); }
std::string EndOfLine() { return "\n"; }
std::string EndOfLineMacintosh() { return "\r"; }

std::string ReplaceLineEndings(const std::string& text, const std::string& eol) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += eol;
    } else if (c == '\n') {
      out += eol;
    } else {
      out += c;
    }
  }
  return out;
}

std::string EncodeBase64(const std::string& data) {
  return QByteArray(data.data(), static_cast<qsizetype>(data.size())).toBase64().toStdString();
}

std::string DecodeBase64(const std::string& base64) {
  return QByteArray::fromBase64(QByteArray::fromStdString(base64)).toStdString();
}

std::string Join(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

std::u16string ConvertToUTF16(const std::string& utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    auto c = static_cast<unsigned char>(utf8[i]);
    int extra = c < 0x80 ? 0 : (c >= 0xC2 && c <= 0xDF) ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c >= 0xF0 && c <= 0xF4) ? 3 : -1;
    char32_t code = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
    bool ok = extra >= 0 && i + extra < utf8.size();
    for (int k = 1; ok && k <= extra; ++k) {
      auto d = static_cast<unsigned char>(utf8[i + k]);
      ok = (d & 0xC0) == 0x80;
      code = code << 6 | (d & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are no UTF-8 either.
    ok = ok && !(extra == 2 && code < 0x800) && !(extra == 3 && (code < 0x10000 || code > 0x10FFFF)) &&
         !(code >= 0xD800 && code <= 0xDFFF);
    if (!ok) {
      out += static_cast<char16_t>(0xDC00 + c);
      ++i;
    } else if (code >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
      i += extra + 1;
    } else {
      out += static_cast<char16_t>(code);
      i += extra + 1;
    }
  }
  return out;
}

std::string ConvertToUTF8(const std::u16string& utf16) {
  std::string out;
  size_t run = 0;
  auto flush = [&](size_t end) { out += QString::fromStdU16String(utf16.substr(run, end - run)).toStdString(); };
  for (size_t i = 0; i < utf16.size(); ++i) {
    bool paired = i > 0 && utf16[i - 1] >= 0xD800 && utf16[i - 1] <= 0xDBFF;
    if (utf16[i] >= 0xDC80 && utf16[i] <= 0xDCFF && !paired) {
      flush(i);
      out += static_cast<char>(utf16[i] - 0xDC00);  // a byte that was not UTF-8
      run = i + 1;
    }
  }
  flush(utf16.size());
  return out;
}

int StrComp(const std::string& a, const std::string& b) {
  int c = QString::compare(QString::fromStdString(a), QString::fromStdString(b), Qt::CaseInsensitive);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
