#pragma once
// The update check: automatic (True) at most once a day, or on demand (False).
#include <string>

void UpdateCheck(bool automatic);

// What the maker's server says: the product's display name and the newest version.
// Both empty when there is no usable answer.
struct VersionAnswer {
  std::string name;
  std::string version;
};

// The version query: "GET /foliary-version.txt" on the web host (settings::WebHost(),
// "host" or "host:port"), waiting at most kVersionQueryTimeoutMs. The server answers
// 200 with a small text body of "key=value" lines, e.g.
//   name=Foliary
//   version=1.0.3
// Blank lines and other keys are ignored, so the file may grow.
VersionAnswer VersionQuery();
// The body's two texts, or two empty ones when the body is malformed: a line that
// is not key=value, name or version twice or missing, a name that is blank, longer
// than 64 characters, not UTF-8 or holding control characters, a version that is
// not numbers joined by dots, or a body longer than kMaxVersionAnswerBytes.
VersionAnswer ParseVersionAnswer(const std::string& body);

constexpr int kVersionQueryTimeoutMs = 5000;
constexpr std::size_t kMaxVersionAnswerBytes = 4096;
