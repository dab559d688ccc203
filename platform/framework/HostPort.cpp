/*
 * Splits a host string into a name and an optional port. The name may use only a small set of
 * characters, and the port must be decimal and between 1 and 65535. Any failure returns ok false
 * with port 80 unless a valid port was already stored.
 */
#include "platform/framework/HostPort.h"

namespace {

bool AllOf(const std::string& s, const char* allowed) {
  return !s.empty() && s.find_first_not_of(allowed) == std::string::npos;
}

}  // namespace

HostPort ParseHostPort(const std::string& host) {
  HostPort hp;
  std::string rest;  // what follows the name: empty or ":port"
  // A bracketed name may hold only hex digits, ':' and '.'. "[::1]:8080" gives name "::1" and port
  // 8080, and anything after ']' other than ":port" is refused.
  if (!host.empty() && host[0] == '[') {
    auto close = host.find(']');
    if (close == std::string::npos) return hp;
    hp.name = host.substr(1, close - 1);
    if (!AllOf(hp.name, "0123456789abcdefABCDEF:.")) return hp;
    rest = host.substr(close + 1);
  } else {
    auto colon = host.find(':');
    hp.name = host.substr(0, colon);
    if (!AllOf(hp.name, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_")) return hp;
    if (colon != std::string::npos) rest = host.substr(colon);
  }
  if (!rest.empty()) {
    std::string port = rest.substr(1);
    // At most 5 digits keeps stoi in range; "0" and "70000" are then refused by the range test.
    if (rest[0] != ':' || !AllOf(port, "0123456789") || port.size() > 5) return hp;
    int n = std::stoi(port);
    if (n < 1 || n > 65535) return hp;
    hp.port = static_cast<uint16_t>(n);
  }
  hp.ok = true;
  return hp;
}
