#pragma once
// Script text as it arrives from files and from UTF-8 callers.
#include <string>

namespace applescript {

// UTF-8 to UTF-16; malformed bytes become U+FFFD, which no script accepts outside a string.
std::u16string Utf16FromUtf8(const std::string& utf8);

// A script file's bytes: UTF-16 with a byte-order mark (either order), else UTF-8
// (with or without its byte-order mark).
std::u16string DecodeScriptFile(const std::string& bytes);

}  // namespace applescript
