/*
 * Reads each setting from its environment variable, where an unset or empty variable gives the
 * built-in default, and derives folders from one another: the bundle from the executable, the
 * Applications folder from the bundle, the office's program folder from a bundle there. Nothing is
 * cached, so every call reads the environment and file system again.
 */
#include "platform/settings/Settings.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace settings {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

}  // namespace

std::filesystem::path ExecutablePath() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  // An unreadable link gives an empty path, so BundleFolder is empty too and the Applications
  // folder falls back to the relative path "Applications".
  return ec ? std::filesystem::path() : p;
}

std::filesystem::path BundleFolder() {
  // For /opt/foliary/bin/foliary this is /opt/foliary.
  return ExecutablePath().parent_path().parent_path();
}

std::filesystem::path ApplicationsFolder() {
  std::string v = Env("FOLIARY_APPLICATIONS");
  if (!v.empty()) return v;
  return BundleFolder() / "Applications";
}

std::filesystem::path OfficeProgramFolder() {
  std::filesystem::path program = "/usr/lib/libreoffice/program";
  // The first bundle there is the word processor's, whatever its file says.
  for (const char* office : {"Microsoft Office 2011", "Microsoft Office 2008"}) {
    auto bundle = ApplicationsFolder() / office / "Microsoft Word.app";
    std::error_code ec;
    // Only the first bundle found is read, and its last program= line wins; an unreadable file or
    // no such line keeps the default folder.
    if (!std::filesystem::is_directory(bundle, ec)) continue;
    std::ifstream conf(bundle / "Contents" / "Resources" / "office.conf");
    for (std::string line; std::getline(conf, line);)
      if (line.rfind("program=", 0) == 0) program = line.substr(8);
    break;
  }
  return program;
}

std::string CrashLogURL() {
  std::string v = Env("FOLIARY_CRASHLOG_URL");
  return v.empty() ? "http://www.marrowfell.com/clientcrashlog.php" : v;
}

std::string WebHost() {
  std::string v = Env("FOLIARY_WEB_HOST");
  return v.empty() ? "www.marrowfell.com" : v;
}

std::filesystem::path HomeFolder() {
  std::string v = Env("HOME");
  if (!v.empty()) return v;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::filesystem::path VCardPath() {
  std::string v = Env("FOLIARY_VCARD");
  if (!v.empty()) return v;
  std::string data = Env("XDG_DATA_HOME");
  std::filesystem::path base = data.empty() ? HomeFolder() / ".local" / "share" : std::filesystem::path(data);
  return base / "foliary" / "me.vcf";
}

}  // namespace settings
