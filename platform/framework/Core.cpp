/*
 * Implements the stack capture for run-time exceptions, the mapping of any caught exception to a
 * framework exception, and the text helpers declared in Core.h. Line endings and Join work byte by
 * byte on UTF-8. Base64 and the case-insensitive comparison go through Qt. The two UTF conversions
 * keep bytes that are not UTF-8 as lone surrogates, so that a path survives the round trip.
 */
#include "platform/framework/Core.h"

#include <execinfo.h>

#include <QByteArray>
#include <QString>
#include <new>

namespace {

// One frame text from backtrace_symbols(): "module(symbol+0x1f) [0xaddr]",
// "module(+0x1f) [0xaddr]" or "[0xaddr]". The symbol is what the report wants. A
// frame without one keeps its module's file name and offset alone: the folder the
// module lies in may name the user, and the report leaves the machine.
std::string FrameText(const std::string& raw) {
  // Cuts off the trailing " [0xaddr]". A bare "[0xaddr]" has no space before its bracket, so it is
  // kept whole and then returned as is, since it does not end in ')'.
  std::string s = raw.substr(0, raw.rfind(" ["));
  auto open = s.rfind('(');
  if (s.empty() || s.back() != ')' || open == std::string::npos) return s;
  // For "lib.so(foo+0x1f)" inside is "foo+0x1f" and symbol is "foo". For "lib.so(+0x1f)" symbol is
  // empty.
  std::string inside = s.substr(open + 1, s.size() - open - 2);
  std::string symbol = inside.substr(0, inside.find_first_of("+-"));
  if (!symbol.empty()) return symbol;
  std::string module = s.substr(0, open);
  // With no '/' in the module, rfind gives npos, and npos + 1 is 0, so the whole name is kept.
  return module.substr(module.rfind('/') + 1) + "(" + inside + ")";
}

}  // namespace

RuntimeException::RuntimeException(std::string message) : Message(std::move(message)) {
  void* frames[64];
  // At most 64 frames are taken. backtrace lists the innermost frames first, so a deeper stack
  // loses its outer frames.
  int n = backtrace(frames, 64);
  char** symbols = backtrace_symbols(frames, n);
  // Without symbol texts, the stack stays empty and only the message is kept.
  if (!symbols) return;
  // Frame 0 is this constructor; callers start at 1.
  for (int i = 1; i < n; ++i) Stack.push_back(FrameText(symbols[i]));
  free(symbols);
}

std::shared_ptr<RuntimeException> CurrentException() {
  try {
    // Rethrows the exception in flight, so this must be called inside a catch block. The order of
    // the handlers matters: the framework and standard subclasses must be tried before
    // std::exception catches them all.
    throw;
  } catch (const RuntimeException& e) {
    // Clone keeps the derived class and the stack captured when the exception was made.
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
      // CR followed by LF counts as one line ending, so "a\r\nb" with eol "\n" gives "a\nb", not
      // two breaks.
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
  for (size_t i = 0; i < utf8.size();) {
    auto lead = static_cast<unsigned char>(utf8[i]);
    // The sequence length comes from the lead byte alone, cut to what is left of the text. For
    // example, lead 0xC3 gives 2 and lead 0xE2 gives 3.
    size_t length = std::min<size_t>(lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4, utf8.size() - i);
    QByteArrayView sequence(utf8.data() + i, static_cast<qsizetype>(length));
    if (lead < 0x80 || sequence.isValidUtf8()) {
      out += QString::fromUtf8(sequence).toStdU16String();
      i += length;
    } else {
      // An invalid or cut-short sequence gives up only its lead byte, as U+DC80 to U+DCFF, and
      // decoding goes on at the next byte. For example, byte 0xFF becomes U+DCFF.
      out += static_cast<char16_t>(0xDC00 + lead);
      ++i;
    }
  }
  return out;
}

std::string ConvertToUTF8(const std::u16string& utf16) {
  std::string out;
  size_t run = 0;
  auto flush = [&](size_t end) { out += QString::fromStdU16String(utf16.substr(run, end - run)).toStdString(); };
  for (size_t i = 0; i < utf16.size(); ++i) {
    // A low surrogate right after a high one is half of a real pair, not an escaped byte.
    bool paired = i > 0 && utf16[i - 1] >= 0xD800 && utf16[i - 1] <= 0xDBFF;
    if (utf16[i] >= 0xDC80 && utf16[i] <= 0xDCFF && !paired) {
      // The text before the escape goes through Qt in one run. The escape itself becomes its raw
      // byte, so U+DCFF gives 0xFF.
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
  // Folds Qt's result to -1, 0 or 1.
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
