/*
 * Each Time call returns a scope whose destructor adds one count and its elapsed seconds to that
 * name's total; Write appends the totals to the named file as tab-separated lines and clears them.
 * Without the variable, every scope holds a null pointer and records nothing.
 */
#pragma once
// The benchmark's breakdown: FOLIARY_WORD_TIMES names a file to which a session
// appends, at its end, the wall time of each command summed over the session.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>

namespace word {

class CommandTimes {
 public:
  CommandTimes() {
    if (const char* file = std::getenv("FOLIARY_WORD_TIMES"); file && *file) file_ = file;
  }
  ~CommandTimes() { Write(); }
  CommandTimes(const CommandTimes&) = delete;
  CommandTimes& operator=(const CommandTimes&) = delete;

  class Scope {
   public:
    Scope(CommandTimes& times, const char* what)
        : times_(times.file_.empty() ? nullptr : &times), what_(what), start_(std::chrono::steady_clock::now()) {}
    ~Scope() {
      if (!times_) return;
      auto& [count, seconds] = times_->sums_[what_];
      ++count;
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    CommandTimes* times_;
    const char* what_;
    std::chrono::steady_clock::time_point start_;
  };
  // The scope keeps a pointer to this object, so it must end first.
  Scope Time(const char* what) { return Scope(*this, what); }

  void Write() {
    if (file_.empty() || sums_.empty()) return;
    std::ofstream out(file_, std::ios::app);
    // Two "paste" scopes of 0.2 s and 0.3 s give the line paste, 2, 0.5, tab-separated.
    for (const auto& [what, sum] : sums_) out << what << '\t' << sum.first << '\t' << sum.second << '\n';
    // Clearing keeps the destructor's Write from appending the same sums again.
    sums_.clear();
  }

 private:
  std::string file_;
  std::map<std::string, std::pair<int, double>> sums_;
};

}  // namespace word
