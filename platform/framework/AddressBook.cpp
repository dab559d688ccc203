/*
 * Reads the user's own vCard file and answers two questions about it: the birthday and the first
 * name. AddressBook::CurrentUser opens the file, reads it up to a size limit, drops a UTF-8
 * byte-order mark and hands the text to AddressBookContact::Parse. Parse unfolds continuation
 * lines, skips to the first BEGIN:VCARD and keeps the first BDAY, N and FN inside it, returning a
 * card only once END:VCARD is seen. Birthday and FirstName wrap what was kept in AddressBookData,
 * whose DateValue turns a BDAY text into a Date at noon.
 */
#include "platform/framework/AddressBook.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <sstream>

#include "platform/framework/FolderItem.h"
#include "platform/settings/Settings.h"

namespace {

// Cards with a photo run to a few hundred kilobytes; anything far beyond is not a card.
constexpr std::uintmax_t kMaxCardFileBytes = 4 * 1024 * 1024;
// Longer than anybody's first name: such a "name" is not greeted (a box showing
// megabytes of it would take minutes to lay out).
constexpr size_t kMaxFirstNameBytes = 256;

// Returns the empty string when s holds only blanks; otherwise the slice from the first to the
// last non-blank, e.g. " a b\t" gives "a b".
std::string Trim(const std::string& s) {
  const char* blanks = " \t\r\n";
  auto b = s.find_first_not_of(blanks);
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

// Each char goes through unsigned char because toupper on a negative value, as UTF-8 bytes are on
// most platforms, is undefined.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Splits at separator where it is not escaped by a backslash; escapes are kept.
std::vector<std::string> SplitUnescaped(const std::string& s, char separator) {
  // Starts with one empty part, so empty input yields one empty part and "a;;b" yields "a", "",
  // "b".
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < s.size(); ++i) {
    // A backslash and the character after it stay together, so an escaped separator never splits;
    // a lone trailing backslash is kept as plain text.
    if (s[i] == '\\' && i + 1 < s.size()) {
      parts.back() += s[i];
      parts.back() += s[++i];
    } else if (s[i] == separator) {
      parts.emplace_back();
    } else {
      parts.back() += s[i];
    }
  }
  return parts;
}

std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char c = s[++i];
      // Only n and N are translated, to a newline; any other escaped character stands for itself,
      // e.g. "\," becomes ",".
      out += (c == 'n' || c == 'N') ? '\n' : c;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Logical lines: CR LF, LF or CR end a line; a line that starts with a blank or a
// tab continues the one before.
std::vector<std::string> UnfoldedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string current;
  // Tells a started line from none, so an empty physical line still becomes an empty logical line
  // while nothing is pushed before the first.
  bool have = false;
  auto flush = [&] {
    if (have) lines.push_back(current);
    current.clear();
    have = false;
  };
  size_t i = 0;
  // Uses <= so that text ending in a line break, or empty text, still yields one last empty line;
  // the loop leaves through the break below.
  while (i <= text.size()) {
    size_t end = text.find_first_of("\r\n", i);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(i, end - i);
    // A continuation loses only its first blank or tab; one with no line before it starts a line
    // of its own.
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && have) {
      current += line.substr(1);
    } else {
      flush();
      current = line;
      have = true;
    }
    if (end >= text.size()) break;
    // CR LF counts as a single break; a lone CR or LF as one each.
    i = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  flush();
  return lines;
}

bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int DaysIn(int year, int month) {
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month != 2) return days[month - 1];
  // Gregorian rule: 1900 is not a leap year, 2000 is; the table's 29 for February is never read.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return leap ? 29 : 28;
}

}  // namespace

// ---------------------------------------------------------------------------
std::string AddressBookData::Value(int index) const {
  if (index < 0 || index >= Count()) throw OutOfBoundsException("Index out of bounds");
  return values_[static_cast<size_t>(index)];
}

Ref<Date> AddressBookData::DateValue(int index) const {
  std::string s = Trim(Value(index));
  // Drops a time part, so "1980-02-29T10:00:00" is read as "1980-02-29".
  if (auto t = s.find('T'); t != std::string::npos) s = s.substr(0, t);
  std::string year, month, day;
  // Four shapes by length: 10 is YYYY-MM-DD, 8 digits YYYYMMDD, 7 is --MM-DD and 6 is --MMDD; any
  // other text is not a date.
  if (s.size() == 10 && s[4] == '-' && s[7] == '-') {
    year = s.substr(0, 4), month = s.substr(5, 2), day = s.substr(8, 2);
  } else if (s.size() == 8 && AllDigits(s)) {
    year = s.substr(0, 4), month = s.substr(4, 2), day = s.substr(6, 2);
  } else if (s.size() == 7 && s.rfind("--", 0) == 0 && s[4] == '-') {
    month = s.substr(2, 2), day = s.substr(5, 2);
  } else if (s.size() == 6 && s.rfind("--", 0) == 0) {
    month = s.substr(2, 2), day = s.substr(4, 2);
  } else {
    return nullptr;
  }
  // The shape checks only place the dashes, so each part is checked for digits here, before stoi
  // could throw on letters or accept a sign.
  if ((!year.empty() && !AllDigits(year)) || !AllDigits(month) || !AllDigits(day)) return nullptr;
  // With no year a leap year is used, so "--0229" passes the day check below as 29 February.
  int y = year.empty() ? AddressBook::kYearlessBirthdayYear : std::stoi(year);
  int m = std::stoi(month), d = std::stoi(day);
  // Rejects days past the month's end, e.g. "19810229" gives nil because February 1981 has 28
  // days.
  if (m < 1 || m > 12 || d < 1 || d > DaysIn(y, m)) return nullptr;
  // Noon keeps the day whatever the clock change of that night.
  return New<Date>(y, m, d, 12, 0, 0);
}

// ---------------------------------------------------------------------------
Ref<AddressBookData> AddressBookContact::Birthday() const {
  // Three outcomes: no BDAY line gives nil, a blank one a field with no value, otherwise one
  // value.
  if (!hasBirthday_) return nullptr;
  if (birthday_.empty()) return New<AddressBookData>();
  return New<AddressBookData>(std::vector<std::string>{birthday_});
}

Ref<AddressBookData> AddressBookContact::FirstName() const {
  if (!hasN_ && !hasFN_) return nullptr;
  std::string formattedFirst;
  // The first whitespace-separated word of FN, e.g. "First Last" gives "First".
  std::istringstream words(formattedName_);
  words >> formattedFirst;
  bool absurd = false;
  // The given name wins; an over-long one is passed over for FN's first word, and the empty field
  // is returned only when neither is usable and one was too long.
  for (const std::string& name : {givenName_, formattedFirst}) {
    if (name.size() > kMaxFirstNameBytes) absurd = true;
    else if (!name.empty()) return New<AddressBookData>(std::vector<std::string>{name});
  }
  if (absurd) return New<AddressBookData>();
  // Blank: a card that has a name field but nothing in it is greeted without a name.
  return New<AddressBookData>(std::vector<std::string>{""});
}

Ref<AddressBookContact> AddressBookContact::Parse(const std::string& text) {
  auto card = std::make_shared<AddressBookContact>();
  bool inCard = false;
  for (const std::string& line : UnfoldedLines(text)) {
    // NAME[;params]:value, where a params' quoted text may hold a colon.
    size_t colon = std::string::npos;
    bool quoted = false;
    // Finds the first colon outside double quotes, so a quoted parameter value holding a colon
    // does not end the property name.
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"') quoted = !quoted;
      if (line[i] == ':' && !quoted) {
        colon = i;
        break;
      }
    }
    if (colon == std::string::npos) continue;
    // The name stops at a semicolon before the colon, dropping parameters, and is trimmed and
    // upper-cased so "bday;value=date" matches BDAY.
    std::string name = Upper(Trim(line.substr(0, line.find(';') < colon ? line.find(';') : colon)));
    // A group prefix such as "item1.BDAY" is dropped, keeping what follows the last dot.
    if (auto dot = name.rfind('.'); dot != std::string::npos) name = name.substr(dot + 1);  // group
    std::string value = line.substr(colon + 1);

    // Lines before BEGIN:VCARD are skipped, and so is the BEGIN line itself.
    if (!inCard) {
      inCard = name == "BEGIN" && Upper(Trim(value)) == "VCARD";
      continue;
    }
    // The first complete card is returned at once; any later cards in the text are never read.
    if (name == "END" && Upper(Trim(value)) == "VCARD") return Ref<AddressBookContact>(card);
    // Each field is taken from its first line only; the has flags make repeats be ignored.
    if (name == "BDAY" && !card->hasBirthday_) {
      card->hasBirthday_ = true;
      card->birthday_ = Trim(Unescape(value));
    } else if (name == "N" && !card->hasN_) {
      card->hasN_ = true;
      auto parts = SplitUnescaped(value, ';');
      // Takes the second ;-part and its first ,-name, e.g. "Family;Given,Other" gives "Given";
      // splitting before unescaping keeps an escaped ; or , inside a name.
      if (parts.size() > 1) card->givenName_ = Trim(Unescape(SplitUnescaped(parts[1], ',')[0]));
    } else if (name == "FN" && !card->hasFN_) {
      card->hasFN_ = true;
      card->formattedName_ = Trim(Unescape(value));
    }
  }
  return nullptr;  // no card, or one that never ends
}

// ---------------------------------------------------------------------------
AddressBook::AddressBook() : cardFile_(settings::VCardPath()) {}

AddressBook::AddressBook(std::filesystem::path cardFile) : cardFile_(std::move(cardFile)) {}

Ref<AddressBookContact> AddressBook::CurrentUser() const {
  int fd = OpenRegularFile(cardFile_);
  // A negative descriptor means the file could not be opened and yields nil.
  if (fd < 0) return nullptr;
  std::string text;
  struct stat st {};
  // The size is checked before reading and again as bytes arrive, since the file can grow while it
  // is read.
  bool ok = fstat(fd, &st) == 0 && static_cast<std::uintmax_t>(st.st_size) <= kMaxCardFileBytes;
  char buf[65536];
  while (ok) {
    ssize_t n = read(fd, buf, sizeof buf);
    // A read interrupted by a signal is retried; any other error or end of file ends the loop, and
    // only end of file (n == 0) counts as success.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    text.append(buf, static_cast<size_t>(n));
    ok = text.size() <= kMaxCardFileBytes;
  }
  close(fd);
  if (!ok) return nullptr;
  // Left in place, the mark would stay in front of the first line's name, so it would not match
  // BEGIN.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  return AddressBookContact::Parse(text);
}
