#pragma once
// File types: a display name, extensions (".doc;.docx"), Mac type and creator.
// Registered types are found by name for dialog filters and file drops.
#include <string>
#include <vector>

#include "platform/framework/Core.h"

class FileType {
 public:
  std::string Name, Extensions, MacType, MacCreator;

  // Makes the type known by its name. A second registration of a name replaces it.
  static void Register(const Ref<FileType>& type);
  static Ref<FileType> Find(const std::string& name);
  static void ClearRegistryForTesting();

  std::vector<std::string> ExtensionList() const;  // without the dots, lower case
  // "Word Document (*.doc *.docx *.dot *.dotx)"
  std::string DialogFilter() const;
  // True when the file name ends in one of the extensions (any letter case).
  bool Matches(const std::string& fileName) const;
};

// The known types of a ';'-separated list of type names, in its order.
std::vector<Ref<FileType>> FileTypesNamed(const std::string& typeNames);
// The dialog filter for a ';'-separated list of type names; unknown names are skipped.
std::string DialogFilterFor(const std::string& typeNames);
// True when fileName matches one of the named types.
bool MatchesFileTypes(const std::string& typeNames, const std::string& fileName);
