#pragma once
// A plain HTTP/1.0 GET whose caller waits for the whole answer, but never longer
// than a time limit: a slow, silent or unreachable server costs at most that long.
#include <cstddef>
#include <string>

struct HTTPGetResult {
  bool ok = false;   // a complete answer arrived in time and within the size limit
  int status = 0;    // the status code of the answer's first line
  std::string body;  // what follows the headers
};

// Asks host ("name", "name:port", "[v6 address]:port") for path (starting with "/").
// The request is exactly:
//   GET <path> HTTP/1.0 CRLF  Host: <host> CRLF  Accept: text/plain CRLF
//   Connection: close CRLF  CRLF
// The answer ends when the server closes the connection or the body reaches its
// Content-Length. An answer longer than maxBytes (headers included), one that is
// not HTTP, a chunked one, or one that is not complete within timeoutMs gives
// ok false. A host or path with characters that do not belong there is not asked.
HTTPGetResult HTTPGet(const std::string& host, const std::string& path, int timeoutMs, std::size_t maxBytes);

// The request bytes HTTPGet sends; empty when host or path is unusable.
std::string HTTPGetRequest(const std::string& host, const std::string& path);
