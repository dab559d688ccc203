// The GET client behind the version query.
#include <gtest/gtest.h>

#include "platform/framework/HTTPGet.h"
#include "tests/support/LoopbackServer.h"

using testing_support::LoopbackServer;

// The first expectation fixes the exact request text, ending with an empty line after the headers.
// The loops then require an empty string for each malformed host, or any host or path with a space
// or CR/LF, so an empty result is the refusal.
TEST(HTTPGet, RefusesHostsAndPathsThatWouldBendTheRequest) {
  EXPECT_EQ(HTTPGetRequest("www.marrowfell.com", "/foliary-version.txt"),
            "GET /foliary-version.txt HTTP/1.0\r\nHost: www.marrowfell.com\r\nAccept: text/plain\r\n"
            "Connection: close\r\n\r\n");
  // A bracketed IPv6 literal with a port is accepted, so only unclosed brackets are refused.
  EXPECT_FALSE(HTTPGetRequest("[::1]:8080", "/x").empty());
  for (const char* host : {"", "evil.com\r\nX: y", "a b", "host:", "host:0", "host:70000", "host:8x", "[::1", "a/b"})
    EXPECT_EQ(HTTPGetRequest(host, "/x"), "") << host;
  // A path must begin with "/": "x" is refused, like the empty path.
  for (const char* path : {"", "x", "/a b", "/a\r\nX: y"}) EXPECT_EQ(HTTPGetRequest("host", path), "") << path;
}

// The server announces 5 bytes but sends 14, and the body must stop at "hello". A chunked reply is
// reported as not ok rather than decoded.
TEST(HTTPGet, ReadsUpToTheContentLengthAndNoFurther) {
  LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello and more");
  HTTPGetResult r = HTTPGet(server.HostAndPort(), "/", 3000, 4096);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "hello");

  LoopbackServer chunked("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n");
  EXPECT_FALSE(HTTPGet(chunked.HostAndPort(), "/", 3000, 4096).ok);
}
