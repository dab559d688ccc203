#pragma once
// The desktop clipboard's text.
#include <string>

class Clipboard {
 public:
  bool TextAvailable() const;
  std::string Text() const;
  void SetText(const std::string& text);
};
