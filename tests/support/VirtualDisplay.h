#pragma once
// An X server of its own for a test (Xvfb, 1024 x 768), on the first free display,
// ended with the object.
#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  // ":N"; empty when Xvfb did not start.
  const std::string& Name() const { return name_; }
  // The titles of the program's top-level windows, top of the stack first.
  std::vector<std::string> StackedTitles() const;

 private:
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace testing_support
