// The word processor's bundle in the Applications folder, and the settings it holds.
#include <fstream>
#include <string>

#include "platform/word/WordProcessor.h"

namespace word {

// The two office folders are tried in order, so the first one wins when both hold the bundle; a
// failed directory check counts as absent.
std::filesystem::path FindWordApplication(const std::filesystem::path& applications) {
  for (const char* office : {"Microsoft Office 2011", "Microsoft Office 2008"}) {
    auto app = applications / office / "Microsoft Word.app";
    std::error_code ec;
    if (std::filesystem::is_directory(app, ec)) return app;
  }
  throw Error(errors::kAppNotFound, "Can't find application \"Microsoft Word\" in " + applications.string() + ".");
}

// Lines without '=' and lines starting with '#' are skipped, unknown keys are ignored, and a
// repeated key keeps its last value; a missing file leaves every default.
Options ReadOptions(const std::filesystem::path& appBundle) {
  Options options;
  std::ifstream in(appBundle / "Contents" / "Resources" / "office.conf");
  std::string line;
  while (std::getline(in, line)) {
    auto eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    // Values are seconds, fractions allowed: "2.5" gives 2500 ms.
    auto ms = [&] { return std::chrono::milliseconds(static_cast<long>(std::stod(value) * 1000)); };
    try {
      if (key == "program") options.program = value;
      if (key == "start-timeout") options.startTimeout = ms();
      if (key == "command-timeout") options.commandTimeout = ms();
      // The value is in mebibytes: "1.5" gives 1572864 bytes.
      if (key == "memory-limit") options.memoryLimit = static_cast<unsigned long long>(std::stod(value) * (1 << 20));
    } catch (const std::exception&) {
      // A malformed number keeps the default.
    }
  }
  return options;
}

}  // namespace word
