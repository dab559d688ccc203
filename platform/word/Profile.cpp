// The office's private profile and its pipes, and the clean-up of a killed program's.
#include "platform/word/Profile.h"

#include <rtl/digest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/word/Process.h"
#include "platform/word/Uno.h"

namespace word {
namespace {

// "7.4" from the installation's registry: a profile that already names the running
// version skips the graphics self-test that otherwise costs seconds at every start.
std::string InstalledVersion(const std::filesystem::path& program) {
  std::string xcd = ReadFile(program.parent_path() / "share" / "registry" / "main.xcd");
  auto at = xcd.find("\"ooSetupVersion\">");
  if (at == std::string::npos) return {};
  auto begin = xcd.find("<value>", at);
  auto end = xcd.find("</value>", begin);
  if (begin == std::string::npos || end == std::string::npos || end - begin > 32) return {};
  return xcd.substr(begin + 7, end - begin - 7);
}

// The installation's build ("40(Build:2)"), from program/versionrc.
std::string InstalledBuildId(const std::filesystem::path& program) {
  std::istringstream rc(ReadFile(program / "versionrc"));
  std::string line;
  while (std::getline(rc, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("buildid=", 0) == 0) return line.substr(8);
  }
  return {};
}

}  // namespace

void SeedProfile(const std::filesystem::path& profile, const std::filesystem::path& program) {
  std::filesystem::create_directories(profile / "user");
  std::filesystem::create_directories(profile / "tmp");
  // A profile whose extension folder names this build is not "cleaned" at the first
  // start, and so needs no restart (exit code 81): that halves the start. Should the
  // office disagree, it still asks for the restart, and gets it.
  if (std::string build = InstalledBuildId(program); !build.empty()) {
    std::filesystem::create_directories(profile / "user" / "extensions");
    std::ofstream(profile / "user" / "extensions" / "buildid") << build;
  }
  std::ofstream xcu(profile / "user" / "registrymodifications.xcu");
  xcu << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
         "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
  if (std::string version = InstalledVersion(program); !version.empty()) {
    xcu << "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" "
           "oor:op=\"fuse\"><value>"
        << version << "</value></prop></item>\n";
  }
  // No lock files beside the user's documents: a killed office would leave them behind.
  xcu << "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"UseLocking\" "
         "oor:op=\"fuse\"><value>false</value></prop></item>\n";
  // Macros never run and links never update (0: never), whatever a document asks for;
  // links to pictures and media are not followed from a document.
  xcu << "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop "
         "oor:name=\"MacroSecurityLevel\" oor:op=\"fuse\"><value>3</value></prop></item>\n"
         "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop "
         "oor:name=\"BlockUntrustedRefererLinks\" oor:op=\"fuse\"><value>true</value></prop></item>\n"
         "<item oor:path=\"/org.openoffice.Office.Writer/Content/Update\"><prop oor:name=\"Link\" "
         "oor:op=\"fuse\"><value>0</value></prop></item>\n";
  // No network at all: without its web, FTP and CMIS content providers the office
  // cannot fetch a linked picture, stylesheet, template or object from anywhere.
  for (const char* provider : {"Provider3", "Provider4", "Provider4a", "Provider6", "Provider12", "Provider12a",
                               "Provider12b", "Provider43"}) {
    xcu << "<item oor:path=\"/org.openoffice.ucb.Configuration/ContentProviders/Local/SecondaryKeys/Office/"
           "ProviderData\"><node oor:name=\""
        << provider << "\" oor:op=\"remove\"/></item>\n";
  }
  xcu << "</oor:items>\n";
}

std::filesystem::path PipePath(const std::string& name) {
  return "/tmp/OSL_PIPE_" + std::to_string(getuid()) + "_" + name;
}

// Named as the office names it: the MD5 of the profile's URL in UTF-16, each byte in
// hex without its leading zero.
std::filesystem::path SingleInstancePipe(const std::filesystem::path& profile) {
  std::string utf16;
  for (char c : FileURL(profile)) utf16 += {c, '\0'};  // the URL is ASCII
  sal_uInt8 digest[RTL_DIGEST_LENGTH_MD5];
  rtl_digest_MD5(utf16.data(), static_cast<sal_uInt32>(utf16.size()), digest, sizeof digest);
  std::string hex;
  char byte[3];
  for (sal_uInt8 b : digest) {
    std::snprintf(byte, sizeof byte, "%x", b);
    hex += byte;
  }
  return PipePath("SingleOfficeIPC_" + hex);
}

// A program that was killed could delete neither its office's profile nor the
// office's pipes; the next start does, for every program that is gone. Both names
// begin with "foliary-office-<pid of the program>-".
void RemoveStaleOffices() {
  const std::string prefix = kOfficePrefix;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0 || !Gone(static_cast<pid_t>(std::atol(name.c_str() + prefix.size())))) continue;
    std::filesystem::remove(SingleInstancePipe(entry.path()), ec);
    std::filesystem::remove_all(entry.path(), ec);
  }
  const std::string pipes = PipePath(prefix).filename().string();
  for (const auto& entry : std::filesystem::directory_iterator(PipePath(prefix).parent_path(), ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind(pipes, 0) == 0 && entry.is_socket(ec) &&
        Gone(static_cast<pid_t>(std::atol(name.c_str() + pipes.size()))))
      std::filesystem::remove(entry.path(), ec);
  }
}

}  // namespace word
