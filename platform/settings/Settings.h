#pragma once
// The program's settings: environment variables with built-in defaults.
// FOLIARY_APPLICATIONS  the Applications folder (default: "Applications" beside bin/)
// FOLIARY_CRASHLOG_URL  where crash logs are posted
// FOLIARY_WEB_HOST      the maker's web host (product page, version query)
// FOLIARY_VCARD         the user's own card
#include <filesystem>
#include <string>

namespace settings {

// The running executable (/proc/self/exe).
std::filesystem::path ExecutablePath();
// The bundle folder: the parent of the folder that holds the executable.
std::filesystem::path BundleFolder();
std::filesystem::path ApplicationsFolder();
// The office the word processor runs on, as its bundle in the Applications folder
// names it (program= in Contents/Resources/office.conf), else LibreOffice's own folder.
std::filesystem::path OfficeProgramFolder();
std::string CrashLogURL();
std::string WebHost();
std::filesystem::path VCardPath();
// The user's home folder ($HOME, else the password database).
std::filesystem::path HomeFolder();

}  // namespace settings
