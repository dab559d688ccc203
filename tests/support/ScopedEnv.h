#pragma once
// An environment variable changed for one scope and put back as it was: set to
// the same value, or unset when it was not set, also when it was set but empty.
#include <optional>
#include <string>

namespace testing_support {

class ScopedEnv {
 public:
  // Sets name to value; std::nullopt unsets it.
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace testing_support
