#pragma once
// The office's private profile and the pipes it listens on: how a profile is made
// ready for a quick, offline, macro-free start, and how what a killed program left
// behind is found and removed.
#include <filesystem>
#include <string>

namespace word {

// Names begin with this and the number of the program that made them.
inline constexpr const char* kOfficePrefix = "foliary-office-";

// Fills a new profile folder: the installed version (no first-run self-test), no
// locking, no macros, no link updates, no network.
void SeedProfile(const std::filesystem::path& profile, const std::filesystem::path& program);

// The pipe the office makes for an --accept name (in /tmp, whatever TMPDIR says).
std::filesystem::path PipePath(const std::string& name);
// The office's single-instance pipe for a profile.
std::filesystem::path SingleInstancePipe(const std::filesystem::path& profile);

// Removes the profiles and pipes of offices whose program is gone.
void RemoveStaleOffices();

}  // namespace word
