/*
 * Builds dates from the clock, a Unix time or calendar fields, and keeps a local broken-down copy
 * that the field getters read.
 */
#include "platform/framework/Date.h"

#include <cstdio>

namespace {
std::optional<std::time_t> g_pinnedNow;
}

// A pinned test time, when one is set, takes the place of the system clock.
Date::Date() : t_(g_pinnedNow ? *g_pinnedNow : std::time(nullptr)) { Fill(); }

Date::Date(std::time_t unixSeconds) : t_(unixSeconds) { Fill(); }

Date::Date(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // The value -1 lets mktime decide whether daylight saving applies. Fields out of range are
  // normalized by mktime.
  tm.tm_isdst = -1;
  t_ = std::mktime(&tm);
  Fill();
}

void Date::Fill() { localtime_r(&t_, &tm_); }

std::string Date::SQLDateTime() const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", Year(), Month(), Day(), Hour(), Minute(),
                Second());
  return buf;
}

void Date::SetNowForTesting(std::optional<std::time_t> unixSeconds) { g_pinnedNow = unixSeconds; }
