#pragma once
// The one reading of a web host for both HTTP clients: "name", "name:port" or
// "[IPv6 address]" with an optional ":port".
#include <cstdint>
#include <string>

struct HostPort {
  std::string name;  // an IPv6 address without its brackets
  uint16_t port = 80;
  bool ok = false;   // false: empty, a character that has no place in a host, or a bad port
};

HostPort ParseHostPort(const std::string& host);
