// The birthday greeting and the card reader behind it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "diagnostics/winDebug.h"
#include "platform/framework/AddressBook.h"
#include "platform/framework/Date.h"
#include "shell/Globals.h"
#include "shell/UserModule.h"
#include "tests/support/ProgramSupport.h"

namespace fs = std::filesystem;
using testing_support::AppHome;
using testing_support::ScopedEnv;

namespace {

// Wraps the given property lines in a vCard 3.0 envelope with CRLF line ends; each line passed in
// must carry its own CRLF.
std::string Card(const std::string& lines) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + lines + "END:VCARD\r\n";
}

// The card file lives in the temporary home, and FOLIARY_VCARD points at it for the fixture's
// lifetime. env is declared before card and vcard, so the home exists before their initialisers
// use it.
class BirthdayTest : public ::testing::Test {
 protected:
  BirthdayTest() : card(env.home.Path() / "me.vcf"), vcard("FOLIARY_VCARD", card.string()) {}
  void WriteCard(const std::string& text) { std::ofstream(card, std::ios::binary) << text; }
  // The clock is set to 9:00 on the given day.
  void Today(int year, int month, int day) {
    Date::SetNowForTesting(static_cast<std::time_t>(Date(year, month, day, 9).TotalSeconds()));
  }
  // The greetings are the messages of the MsgBox records the seam has collected.
  std::vector<std::string> Greetings() const {
    std::vector<std::string> out;
    for (const auto& r : env.seam.OfKind("MsgBox")) out.push_back(r.message);
    return out;
  }
  std::string Greeting(const std::string& name) const {
    return "Happy Birthday " + name + "! Thank you for using " + App()->ExecutableFile()->Name() +
           " on your birthday.";
  }
  AppHome env;
  fs::path card;
  ScopedEnv vcard;
};

}  // namespace

// Only month and day have to match. BDAY is accepted in extended, compact, year-less and
// timestamped forms. A 29 February birthday is greeted only on a real 29 February, so in 2023
// neither 28 February nor 1 March counts.
TEST_F(BirthdayTest, GreetsOnTheBirthdayOnly) {
  struct Case {
    const char* name;
    std::string bday;
    int year, month, day;
    bool greeted;
  };
  const Case cases[] = {
      {"on the day", "1980-06-15", 2025, 6, 15, true},
      {"the day before", "1980-06-15", 2025, 6, 14, false},
      {"the day after", "1980-06-15", 2025, 6, 16, false},
      {"same day, other month", "1980-06-15", 2025, 7, 15, false},
      {"compact form", "19800615", 2025, 6, 15, true},
      {"no year", "--06-15", 2025, 6, 15, true},
      {"no year, compact", "--0615", 2025, 6, 15, true},
      {"with a time", "1980-06-15T00:00:00Z", 2025, 6, 15, true},
      {"29 February in a leap year", "1980-02-29", 2024, 2, 29, true},
      {"29 February, not a leap year", "1980-02-29", 2023, 2, 28, false},
      {"29 February, not a leap year (1 March)", "1980-02-29", 2023, 3, 1, false},
      {"29 February without a year", "--02-29", 2028, 2, 29, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The seam is cleared for each case so that a greeting from one case cannot satisfy the next.
    env.seam.Clear();
    WriteCard(Card("N:Doe;Jane;;;\r\nFN:Jane Doe\r\nBDAY:" + c.bday + "\r\n"));
    Today(c.year, c.month, c.day);
    UserModule::BirthdayCheck();
    EXPECT_EQ(Greetings(), c.greeted ? std::vector<std::string>{Greeting("Jane")} : std::vector<std::string>{});
  }
}

// The first name is the second N component, taking only its first comma item, with escaped
// separators unescaped and any group prefix or parameters ignored. When that component is empty,
// the first word of FN is used, as it is when the given name is 300 characters long.
TEST_F(BirthdayTest, FirstNameComesFromNThenFromFN) {
  struct Case {
    std::string names;
    std::string shown;
  };
  const Case cases[] = {
      {"N:Doe;Jane;;;\r\nFN:Someone Else\r\n", "Jane"},
      {"N:Doe;Jane,Maria;;;\r\n", "Jane"},
      {"FN:Jane Q. Doe\r\n", "Jane"},
      {"N:Doe;;;;\r\nFN:Janie Doe\r\n", "Janie"},
      {"N:O\\;Brien;Se\\,an;;;\r\n", "Se,an"},
      {"item1.N;CHARSET=UTF-8:Doe;J\xC3\xB6rg;;;\r\n", "J\xC3\xB6rg"},
      {"N:Doe;" + std::string(300, 'x') + ";;;\r\nFN:Jane Doe\r\n", "Jane"},  // no given name is that long
  };
  Today(2025, 6, 15);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names);
    env.seam.Clear();
    WriteCard(Card(c.names + "BDAY:1980-06-15\r\n"));
    UserModule::BirthdayCheck();
    EXPECT_EQ(Greetings(), std::vector<std::string>{Greeting(c.shown)});
  }
}

// A name that is there but blank is greeted as an empty name; one megabytes long is
// not greeted at all (a box laying it out would take minutes).
TEST_F(BirthdayTest, ABlankNameIsGreetedEmptyAndAnAbsurdOneNotAtAll) {
  // The 3.5 MB names are far larger than the 300-character one above. Whitespace, tabs and an
  // escaped newline all count as blank and are greeted with the empty name.
  const std::string huge(3500 * 1024, 'x');
  struct Case {
    std::string names;
    bool greeted;
  };
  const Case cases[] = {
      {"N:Doe;;;;\r\nFN:\r\n", true},
      {"N:;;;;\r\n", true},
      {"FN:\r\n", true},
      {"N:Doe;   ;;;\r\nFN:  \t \r\n", true},
      {"N:Doe; \\n ;;;\r\n", true},
      {"N:Doe;" + huge + ";;;\r\n", false},
      {"FN:" + huge + " Doe\r\n", false},
      {"N:Doe;;;;\r\nFN:" + huge + "\r\n", false},
  };
  const std::string greeting =
      "Happy Birthday ! Thank you for using " + App()->ExecutableFile()->Name() + " on your birthday.";
  Today(2025, 6, 15);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names.substr(0, 40));
    env.seam.Clear();
    WriteCard(Card(c.names + "BDAY:1980-06-15\r\n"));
    UserModule::BirthdayCheck();
    EXPECT_EQ(Greetings(), c.greeted ? std::vector<std::string>{greeting} : std::vector<std::string>{});
  }
}

// Each case must pass without a dialog, and the FIFO case must not block waiting for a writer. A
// card that never ends, a five-megabyte NOTE, an impossible date such as 1981-02-29, and month 13
// are all rejected silently.
TEST_F(BirthdayTest, NoUsableCardShowsNothing) {
  const std::string longLine(5 * 1024 * 1024, 'x');
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  auto write = [](std::string text) { return [text](const fs::path& p) { std::ofstream(p, std::ios::binary) << text; }; };
  const Case cases[] = {
      {"no card file", [](const fs::path&) {}},
      {"a folder", [](const fs::path& p) { fs::create_directories(p); }},
      {"a FIFO nobody writes to", [](const fs::path& p) { mkfifo(p.c_str(), 0600); }},
      {"empty file", write("")},
      {"no card in it", write("hello\nBDAY:1980-06-15\nN:Doe;Jane;;;\n")},
      {"card never ends", write("BEGIN:VCARD\nN:Doe;Jane;;;\nBDAY:1980-06-15\n")},
      {"binary", write(std::string("\0\xff\xfe BEGIN:VCARD\0", 16))},
      {"too large", write(Card("N:Doe;Jane;;;\r\nBDAY:1980-06-15\r\nNOTE:" + longLine + "\r\n"))},
      {"no birthday", write(Card("N:Doe;Jane;;;\r\n"))},
      {"blank birthday", write(Card("N:Doe;Jane;;;\r\nBDAY:\r\n"))},
      {"not a date", write(Card("N:Doe;Jane;;;\r\nBDAY:sometime in June\r\n"))},
      {"no such day", write(Card("N:Doe;Jane;;;\r\nBDAY:1981-02-29\r\n"))},
      {"month 13", write(Card("N:Doe;Jane;;;\r\nBDAY:--13-15\r\n"))},
  };
  Today(2025, 6, 15);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes whatever the previous case left, whether a file, a folder or a FIFO, before the next
    // one is made.
    fs::remove_all(card);
    c.make(card);
    UserModule::BirthdayCheck();
    EXPECT_TRUE(env.seam.Records().empty());
  }
}

// A card with a birthday and no name at all: the nil field raises, and start-up's
// catch-all reports it after the main window exists.
TEST_F(BirthdayTest, ACardWithoutAnyNameIsReportedByStartUp) {
  env.home.Agree();
  WriteCard(Card("BDAY:1980-06-15\r\n"));
  // Called directly, the check lets the exception out.
  EXPECT_THROW(UserModule::BirthdayCheck(), NilObjectException);

  // At start-up the same exception is caught, the debug window shows it as raised in
  // App.Events.Open, and the main window is still built.
  env.Start();
  EXPECT_TRUE(Globals::g_winMain);
  auto log = Window::FindOpen<class winDebug>();
  ASSERT_TRUE(log);
  EXPECT_NE(log->txtLog()->Text().find("A NilObjectException was raised in App.Events.Open"), std::string::npos);
  EXPECT_TRUE(Greetings().empty());
}

// Start-up runs the birthday check itself and greets with the year-less date.
TEST_F(BirthdayTest, StartUpGreetsOnTheBirthday) {
  env.home.Agree();
  WriteCard(Card("N:Doe;Jane;;;\r\nBDAY:--06-15\r\n"));
  Today(2025, 6, 15);
  env.Start();
  EXPECT_EQ(Greetings(), std::vector<std::string>{Greeting("Jane")});
}
