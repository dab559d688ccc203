#pragma once
// A local date and time. A new Date holds "now"; tests may pin the clock.
#include <ctime>
#include <optional>
#include <string>

class Date {
 public:
  Date();                          // now (or the pinned test clock)
  explicit Date(std::time_t unixSeconds);
  Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

  int Year() const { return tm_.tm_year + 1900; }
  int Month() const { return tm_.tm_mon + 1; }
  int Day() const { return tm_.tm_mday; }
  int Hour() const { return tm_.tm_hour; }
  int Minute() const { return tm_.tm_min; }
  int Second() const { return tm_.tm_sec; }
  // Seconds since the epoch; only differences between two dates mean anything.
  double TotalSeconds() const { return static_cast<double>(t_); }
  // "YYYY-MM-DD HH:MM:SS", 24-hour clock.
  std::string SQLDateTime() const;

  // Pins what a new Date holds (tests); nullopt restores the real clock.
  static void SetNowForTesting(std::optional<std::time_t> unixSeconds);

 private:
  void Fill();
  std::time_t t_;
  std::tm tm_{};
};
