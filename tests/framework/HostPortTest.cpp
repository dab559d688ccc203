// The host reading that both HTTP clients share.
#include <gtest/gtest.h>

#include "platform/framework/HTTPGet.h"
#include "platform/framework/HTTPSocket.h"
#include "platform/framework/HostPort.h"

// A missing port defaults to 80, and ports run from 1 to 65535. "000080" is refused though its
// value is 80. IPv6 literals need brackets and lose them in name. An empty name, userinfo, a space
// or CR/LF fails.
TEST(HostPort, OneReadingForBothClients) {
  struct Case {
    std::string host;
    bool ok;
    std::string name;
    uint16_t port;
  } cases[] = {
      {"www.marrowfell.com", true, "www.marrowfell.com", 80},
      {"Crash.Example.org", true, "Crash.Example.org", 80},
      {"127.0.0.1:8080", true, "127.0.0.1", 8080},
      {"host:1", true, "host", 1},
      {"host:65535", true, "host", 65535},
      {"[::1]", true, "::1", 80},
      {"[::1]:8080", true, "::1", 8080},
      {"[fe80::1:AbCd]:443", true, "fe80::1:AbCd", 443},
      {"", false, "", 0},
      {":80", false, "", 0},
      {"host:", false, "", 0},
      {"host:0", false, "", 0},
      {"host:65536", false, "", 0},
      {"host:000080", false, "", 0},
      {"host:8x", false, "", 0},
      {"host:-1", false, "", 0},
      {"host:80:90", false, "", 0},
      {"[::1", false, "", 0},
      {"[]:80", false, "", 0},
      {"[::1]80", false, "", 0},
      {"[::1]:", false, "", 0},
      {"[::g]", false, "", 0},
      {"::1", false, "", 0},
      {"a b", false, "", 0},
      {"user@host", false, "", 0},
      {"evil.com\r\nX: y", false, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    HostPort hp = ParseHostPort(c.host);
    EXPECT_EQ(hp.ok, c.ok);
    // Name and port are compared only for accepted hosts.
    if (c.ok) {
      EXPECT_EQ(hp.name, c.name);
      EXPECT_EQ(hp.port, c.port);
    }
    // Each client asks such a host, or refuses to, alike.
    EXPECT_EQ(HTTPGetRequest(c.host, "/x").empty(), !c.ok);
    // A fresh socket without form data is enough, since only an empty versus non-empty request is
    // compared with HTTPGetRequest.
    EXPECT_EQ(HTTPSocket().BuildRequest("http://" + c.host + "/x").empty(), !c.ok);
  }
}
