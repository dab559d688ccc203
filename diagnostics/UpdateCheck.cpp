/*
 * Asks the web host for the newest version and tells the user when it differs from the running
 * one. A marker file's creation date records the last check; an automatic call within a day of it
 * returns at once. The answer body is parsed strictly: ParseVersionAnswer rejects the whole body
 * on any malformed line, a duplicate key, or an unprintable or overlong name. An empty result
 * stops the check silently.
 */
#include "diagnostics/UpdateCheck.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/framework/Application.h"
#include "platform/framework/Date.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/FolderItem.h"
#include "platform/framework/HTTPGet.h"
#include "platform/settings/Settings.h"
#include "shell/modApplicationSupport.h"

namespace {

// One day in seconds.
constexpr double kDueSeconds = 86400;

// The marker's creation date is the time of the last due check.
void WriteMarker(const Ref<FolderItem>& marker) {
  auto out = marker->CreateTextFile();
  out->Write("UpdateCheck");
  out->Close();
}

// Code points of valid UTF-8 with no control character; -1 otherwise.
long PrintableLength(const std::string& s) {
  // For "é" (bytes C3 A9): the lead byte gives length 2 and bits 0x03, the continuation adds 0x29,
  // giving 0xE9. That is above the 0x80 minimum, so the count is 1.
  long count = 0;
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the sequence length; a stray continuation byte or 0xF8 and
    // above gives 0.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return -1;
    // The lead byte keeps its payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    unsigned long cp = len == 1 ? c : c & (0x7f >> len);
    for (size_t k = 1; k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) return -1;
      cp = (cp << 6) | (cc & 0x3f);
    }
    static const unsigned long kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (a value smaller than its length allows), values above U+10FFFF, and
    // surrogates.
    if (cp < kMin[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return -1;
    // C0 controls, DEL and the C1 range count as control characters.
    if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0)) return -1;
    i += len;
    ++count;
  }
  return count;
}

// Numbers joined by dots: "1.0.3", "2.0".
bool IsVersionText(const std::string& s) {
  if (s.empty() || s.size() > 32 || s.front() == '.' || s.back() == '.') return false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '.') {
      // s[i - 1] always exists here, because the first character was checked not to be a dot.
      if (s[i - 1] == '.') return false;
    } else if (s[i] < '0' || s[i] > '9') {
      return false;
    }
  }
  return true;
}

std::string Trim(const std::string& s) {
  // Only spaces and tabs are trimmed; a string of nothing but these becomes empty.
  auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

VersionAnswer ParseVersionAnswer(const std::string& body) {
  if (body.size() > kMaxVersionAnswerBytes) return {};
  std::vector<std::string> names, versions;
  size_t pos = 0;
  // Using <= lets a last line without a newline be read. pos then moves past the end, which ends
  // the loop.
  while (pos <= body.size()) {
    size_t end = body.find('\n', pos);
    std::string line = body.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? body.size() + 1 : end + 1;
    // A CRLF line ending loses its CR before the line is trimmed.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Trim(line).empty()) continue;
    auto eq = line.find('=');
    // One non-blank line without '=' rejects the whole body.
    if (eq == std::string::npos) return {};
    std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
    if (key == "name") names.push_back(value);
    if (key == "version") versions.push_back(value);
  }
  // A key given twice, or missing, gives the empty answer.
  if (names.size() != 1 || versions.size() != 1) return {};
  long length = PrintableLength(names[0]);
  if (length < 1 || length > 64 || !IsVersionText(versions[0])) return {};
  return {names[0], versions[0]};
}

VersionAnswer VersionQuery() {
  HTTPGetResult r = HTTPGet(settings::WebHost(), "/foliary-version.txt", kVersionQueryTimeoutMs,
                            kMaxVersionAnswerBytes);
  // A transport failure or any status other than 200 gives the empty answer.
  if (!r.ok || r.status != 200) return {};
  return ParseVersionAnswer(r.body);
}

void UpdateCheck(bool automatic) {
  auto now = New<Date>();
  auto marker = modApplicationSupport::UserApplicationSupport()->Child("QK2xUpdateCheck");
  // Without the application-support location there is no marker, and no check is made.
  if (!marker) return;
  // A first run creates the marker now, so an automatic call at that moment finds it fresh and
  // returns without asking.
  if (!marker->Exists()) WriteMarker(marker);

  auto lastCheck = marker->CreationDate();
  // fabs also counts a clock set back less than a day as recent. Manual checks skip this test.
  if (automatic && std::fabs(now->TotalSeconds() - lastCheck->TotalSeconds()) < kDueSeconds) return;

  // Renewed before asking: a check that gets no answer still counts as made.
  marker->Delete();
  // The marker is recreated rather than rewritten, so its creation date moves to now.
  WriteMarker(marker);

  VersionAnswer answer = VersionQuery();
  if (answer.name.empty() || answer.version.empty()) return;

  auto app = Application::Registered();
  // Only major.minor.bug is compared; NonReleaseVersion is left out.
  std::string running = Str(app->MajorVersion) + "." + Str(app->MinorVersion) + "." + Str(app->BugVersion);
  // Compared as text. Any other version, whatever its numbers, shows the new-version message and
  // opens the download page.
  if (answer.version == running) {
    if (!automatic)
      MsgBox("Your version of " + answer.name + " is up to date." + EndOfLine() + "Please check again later.");
  } else {
    MsgBox("A new version of " + answer.name + " is available!");
    ShowURL("http://" + settings::WebHost() + "/foliary.php");
  }
}
