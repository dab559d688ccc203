// The update check: when it asks, what it shows, and the version query it makes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "diagnostics/UpdateCheck.h"
#include "platform/framework/Date.h"
#include "platform/framework/HTTPGet.h"
#include "tests/support/ProgramSupport.h"

namespace fs = std::filesystem;
using testing_support::AppHome;
using testing_support::HttpReply;
using testing_support::LoopbackServer;
using testing_support::ScopedEnv;

namespace {

// AppHome provides the app object, a support folder and a seam that records requests to show
// something. The app is set to 1.0.3 to match the "equal" server answers.
class UpdateCheckTest : public ::testing::Test {
 protected:
  UpdateCheckTest() {
    env.app->MajorVersion = 1;
    env.app->MinorVersion = 0;
    env.app->BugVersion = 3;
  }
  fs::path Marker() const { return env.home.Support() / "QK2xUpdateCheck"; }
  // The marker's creation date, as the check reads it.
  std::time_t MarkerCreated() const {
    // Read through FolderItem, so the test sees the same creation seconds the check reads.
    return static_cast<std::time_t>(New<FolderItem>(Marker())->CreationDate()->TotalSeconds());
  }
  // Backdates the marker's modification time: a renewed marker is a new file and
  // has a fresh one.
  void MarkMarkerOld() const { fs::last_write_time(Marker(), kOld); }
  // Any modification time other than kOld means the marker was laid down again.
  bool MarkerRenewed() const { return fs::last_write_time(Marker()) != kOld; }
  // 400 days back, far from every time the tests set.
  const fs::file_time_type kOld = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  // A first automatic run lays the marker down; returns its creation time.
  std::time_t LayMarker() {
    // Clearing the test clock makes this first run use the real time, so the marker is created
    // now.
    Date::SetNowForTesting(std::nullopt);
    UpdateCheck(true);
    return MarkerCreated();
  }
  std::vector<std::string> MsgBoxTexts() const {
    std::vector<std::string> out;
    // Only message-box records, in the order made; ShowURL records are left out.
    for (const auto& r : env.seam.OfKind("MsgBox")) out.push_back(r.message);
    return out;
  }
  AppHome env;
};

const std::string kUpToDate = "Your version of Foliary is up to date.\nPlease check again later.";
const std::string kNewVersion = "A new version of Foliary is available!";

}  // namespace

TEST_F(UpdateCheckTest, FirstRunLaysTheMarkerAndAsksNothing) {
  LoopbackServer server(HttpReply("name=Foliary\nversion=9.9.9\n"));
  ScopedEnv host("FOLIARY_WEB_HOST", server.HostAndPort());
  UpdateCheck(true);
  EXPECT_EQ(testing_support::ReadFile(Marker()), "UpdateCheck");
  // A first automatic run lays the marker down without connecting or showing anything.
  EXPECT_EQ(server.Connections(), 0);
  EXPECT_TRUE(env.seam.Records().empty());
}

TEST_F(UpdateCheckTest, AutomaticCheckIsDueFrom86400SecondsEitherWay) {
  LoopbackServer server(HttpReply("name=Foliary\nversion=1.0.3\n"));
  ScopedEnv host("FOLIARY_WEB_HOST", server.HostAndPort());
  const std::time_t created = LayMarker();
  struct Case {
    long offset;
    bool due;
  };
  // Due once now and the marker's creation lie 86400 seconds apart in either direction: 86399
  // later or earlier is not due, 86400 either way is.
  for (Case c : {Case{86399, false}, Case{-86399, false}, Case{86400, true}, Case{-86400, true}}) {
    SCOPED_TRACE(c.offset);
    // Backdated before each case, so MarkerRenewed shows whether this run alone renewed it.
    MarkMarkerOld();
    int asked = server.Connections();
    Date::SetNowForTesting(created + c.offset);
    UpdateCheck(true);
    // Connections add up across cases, so the count from before this run is subtracted.
    EXPECT_EQ(server.Connections() - asked, c.due ? 1 : 0);
    EXPECT_EQ(MarkerRenewed(), c.due) << "renewed only when due";
  }
  EXPECT_TRUE(env.seam.Records().empty()) << "equal versions stay silent in the automatic check";
}

TEST_F(UpdateCheckTest, WhatEachAnswerShows) {
  struct Case {
    const char* name;
    std::string serverVersion;
    int major, minor, bug;
    bool automatic;
    std::vector<std::string> messages;
    bool opensPage;
  };
  // Any differing server version counts as new, older ones included; "2.0" differs from 2.0.0, so
  // versions are not padded with zeros before comparing. Equal versions say "up to date" only when
  // asked on demand.
  const Case cases[] = {
      {"equal, manual", "1.0.3", 1, 0, 3, false, {kUpToDate}, false},
      {"equal, automatic", "1.0.3", 1, 0, 3, true, {}, false},
      {"older on the server, manual", "0.9.0", 1, 0, 3, false, {kNewVersion}, true},
      {"older on the server, automatic", "0.9.0", 1, 0, 3, true, {kNewVersion}, true},
      {"newer, automatic", "1.0.4", 1, 0, 3, true, {kNewVersion}, true},
      {"2.0 against 2.0.0", "2.0", 2, 0, 0, false, {kNewVersion}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server(HttpReply("name=Foliary\nversion=" + c.serverVersion + "\n"));
    ScopedEnv host("FOLIARY_WEB_HOST", server.HostAndPort());
    env.app->MajorVersion = c.major;
    env.app->MinorVersion = c.minor;
    env.app->BugVersion = c.bug;
    // Removing the marker makes LayMarker's call a first run again.
    fs::remove(Marker());
    const std::time_t created = LayMarker();
    // Two days after creation is past the 86400-second mark.
    Date::SetNowForTesting(created + 2 * 86400);  // due, also for the automatic check
    env.seam.Clear();

    UpdateCheck(c.automatic);
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_EQ(MsgBoxTexts(), c.messages);
    auto urls = env.seam.OfKind("ShowURL");
    ASSERT_EQ(urls.size(), c.opensPage ? 1u : 0u);
    if (c.opensPage) {
      EXPECT_EQ(urls[0].target, "http://" + server.HostAndPort() + "/foliary.php");
      // The page opens after the message box, so ShowURL is the last record.
      EXPECT_EQ(env.seam.Records().back().kind, "ShowURL") << "after the message";
    }
  }
}

TEST_F(UpdateCheckTest, TheQueryIsOnePlainRequest) {
  LoopbackServer server(HttpReply("name=Foliary\nversion=1.0.3\n"));
  ScopedEnv host("FOLIARY_WEB_HOST", server.HostAndPort());
  UpdateCheck(false);
  ASSERT_EQ(server.Requests().size(), 1u);
  // The exact request bytes: HTTP/1.0, a Host header with the port, Accept text/plain, and
  // Connection close.
  EXPECT_EQ(server.Requests()[0], "GET /foliary-version.txt HTTP/1.0\r\nHost: " + server.HostAndPort() +
                                      "\r\nAccept: text/plain\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(MsgBoxTexts(), std::vector<std::string>{kUpToDate});
}

// No usable answer: nothing is shown, even on demand, but the marker is renewed.
TEST_F(UpdateCheckTest, NoAnswerShowsNothingAndStillRenewsTheMarker) {
  // 5000 filler bytes after a valid answer push the body past the size accepted.
  const std::string tooLong = "name=Foliary\nversion=9.9.9\n" + std::string(5000, '#');
  struct Case {
    const char* name;
    std::string reply;  // empty: the server accepts and stays silent
  };
  const Case cases[] = {
      {"silent server", ""},
      {"malformed body", HttpReply("Foliary 9.9.9\n")},
      {"too long", HttpReply(tooLong)},
      {"not found", HttpReply("name=Foliary\nversion=9.9.9\n", "HTTP/1.0 404 Not Found")},
      {"not HTTP", "name=Foliary\nversion=9.9.9\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server(c.reply);
    ScopedEnv host("FOLIARY_WEB_HOST", server.HostAndPort());
    fs::remove(Marker());
    LayMarker();
    MarkMarkerOld();
    env.seam.Clear();

    auto start = std::chrono::steady_clock::now();
    UpdateCheck(false);
    auto took = std::chrono::steady_clock::now() - start;
    // Bounded by the query's time-out: a wait without end would show, load's delays not.
    EXPECT_LT(took, std::chrono::milliseconds(kVersionQueryTimeoutMs * 12)) << "bounded wait";
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_TRUE(env.seam.Records().empty());
    // Even without a usable answer the marker is renewed, so the next automatic check waits a full
    // day again.
    EXPECT_TRUE(MarkerRenewed());
  }
}

TEST_F(UpdateCheckTest, AnUnreachableServerIsNoAnswer) {
  // Nothing answers on loopback port 9; the manual check shows nothing and still leaves a marker.
  ScopedEnv host("FOLIARY_WEB_HOST", "127.0.0.1:9");
  UpdateCheck(false);
  EXPECT_TRUE(env.seam.Records().empty());
  EXPECT_TRUE(fs::exists(Marker()));
}

TEST(VersionAnswer, ParsesTheTwoTextsOrNothing) {
  struct Case {
    std::string body;
    std::string name, version;
  };
  // Accepted: keys in any order, CRLF line ends, blank lines, extra keys such as channel, and
  // spaces around keys and values. Rejected, giving both texts empty: a missing, empty or repeated
  // field, a line without "=", a version with letters or an empty segment, a control byte, invalid
  // UTF-8, a 65-character name, or a body padded by kMaxVersionAnswerBytes newlines.
  const Case cases[] = {
      {"name=Foliary\nversion=1.0.3\n", "Foliary", "1.0.3"},
      {"version=2.0\r\nname=Foliary Pro\r\n", "Foliary Pro", "2.0"},
      {"\nname = Foliary\nchannel=stable\nversion= 1.2.3 \n\n", "Foliary", "1.2.3"},
      {"name=<b>F\xC3\xB6liary</b>\nversion=1.0.3", "<b>F\xC3\xB6liary</b>", "1.0.3"},  // shown as it stands
      {"", "", ""},
      {"name=Foliary\n", "", ""},
      {"version=1.0.3\n", "", ""},
      {"name=\nversion=1.0.3\n", "", ""},
      {"name=Foliary\nversion=\n", "", ""},
      {"name=Foliary\nname=Other\nversion=1.0.3\n", "", ""},
      {"name=Foliary\nversion=1.0.3\ngarbage\n", "", ""},
      {"name=Foliary\nversion=1.0.3b\n", "", ""},
      {"name=Foliary\nversion=1..3\n", "", ""},
      {"name=Foliary\nversion=.1\n", "", ""},
      {"name=Fol\x01iary\nversion=1.0.3\n", "", ""},
      {"name=Fol\xC3iary\nversion=1.0.3\n", "", ""},
      {"name=" + std::string(65, 'x') + "\nversion=1.0.3\n", "", ""},
      {"name=Foliary\nversion=1.0.3\n" + std::string(kMaxVersionAnswerBytes, '\n'), "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 60));
    // Both texts come back filled or both empty.
    VersionAnswer a = ParseVersionAnswer(c.body);
    EXPECT_EQ(a.name, c.name);
    EXPECT_EQ(a.version, c.version);
  }
}
