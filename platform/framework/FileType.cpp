/*
 * Keeps a process-wide registry of file types by name. From each type's ';'-separated Extensions
 * it derives a normalized extension list, a Qt dialog filter and a test of file names. The free
 * functions look up a ';'-separated list of type names in the registry, skip unknown names, and
 * combine the types found.
 */
#include "platform/framework/FileType.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

namespace {

std::map<std::string, Ref<FileType>>& Registry() {
  static std::map<std::string, Ref<FileType>> registry;
  return registry;
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  std::string part;
  while (std::getline(ss, part, sep))
    if (!part.empty()) out.push_back(part);
  return out;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace

// Registering a second type with the same name replaces the first.
void FileType::Register(const Ref<FileType>& type) { Registry()[type->Name] = type; }

Ref<FileType> FileType::Find(const std::string& name) {
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : it->second;
}

void FileType::ClearRegistryForTesting() { Registry().clear(); }

std::vector<std::string> FileType::ExtensionList() const {
  std::vector<std::string> out;
  for (auto ext : Split(Extensions, ';')) {
    // Split drops empty parts, so ext[0] exists. For example, ".TXT" becomes "txt".
    if (ext[0] == '.') ext = ext.substr(1);
    if (!ext.empty()) out.push_back(Lower(ext));
  }
  return out;
}

std::string FileType::DialogFilter() const {
  std::string patterns;
  for (const auto& ext : ExtensionList()) {
    if (!patterns.empty()) patterns += ' ';
    patterns += "*.";
    patterns += ext;
  }
  // For example, Name "Text" with Extensions ".txt;md" gives "Text (*.txt *.md)", and a type with
  // no extensions gives "Text (*)".
  return Name + " (" + (patterns.empty() ? std::string(1, '*') : patterns) + ")";
}

bool FileType::Matches(const std::string& fileName) const {
  std::string lower = Lower(fileName);
  for (const auto& ext : ExtensionList()) {
    std::string suffix = "." + ext;
    // The name must be longer than the suffix, so ".txt" alone does not match. Both sides are
    // lowered, so case does not matter.
    if (lower.size() > suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0)
      return true;
  }
  return false;
}

std::vector<Ref<FileType>> FileTypesNamed(const std::string& typeNames) {
  std::vector<Ref<FileType>> types;
  for (const auto& name : Split(typeNames, ';'))
    if (auto t = FileType::Find(name)) types.push_back(t);
  return types;
}

std::string DialogFilterFor(const std::string& typeNames) {
  std::vector<std::string> filters;
  for (const auto& t : FileTypesNamed(typeNames)) filters.push_back(t->DialogFilter());
  // Qt separates the filters of a dialog with ";;".
  return Join(filters, ";;");
}

bool MatchesFileTypes(const std::string& typeNames, const std::string& fileName) {
  for (const auto& t : FileTypesNamed(typeNames))
    if (t->Matches(fileName)) return true;
  return false;
}
