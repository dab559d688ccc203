#pragma once
// Each document's pages come with it: its page styles get names of their own in the
// result, so that one document's paper, margins, columns, headers and footers never
// change another's (the office's paste keeps the target's definition of a style of
// the same name).
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/word/Document.h"

namespace word {

class PageStyles {
 public:
  // In a copied document, before the copy: its own page styles that the target
  // already has a style of that name for get a new name, and the built-in ones its
  // first page uses (which the office won't rename) are copied under a new name,
  // headers and footers included, where its first page starts a page (firstPage).
  // Returns the name of the page style its first page has now.
  // Key: what tells the document's content (documents of equal keys have equal page styles).
  OUString NameApart(Document& doc, Document& target, const std::string& key, bool firstPage);

  // Every page of the document landscape, whatever page style it has.
  static void AllLandscape(Document& doc);

  // Before a save in a Word format, whose sections carry headers and footers over from
  // the one before where they have none, and switch left-page headers on for the whole
  // document: each page style gets what keeps its pages' headers as they are.
  static void ReadyForWordFile(Document& doc);

 private:
  OUString Unused(const OUString& name, const std::set<OUString>& taken);
  void Copy(Document& doc, const Reference<css::container::XNameContainer>& pages, const OUString& from,
            const OUString& to);

  struct Made {
    OUString original, copy, follow;
  };
  std::set<OUString> issued_;                 // names given in this session
  std::set<OUString> targetNames_;            // the target's (and what pastes may have brought)
  std::map<std::pair<std::string, OUString>, std::vector<Made>> made_;  // copies by content and first style
  struct Known {
    OUString start;   // the page style its first page has
    bool ownStyles;   // whether it has page styles of its own (not built in)
  };
  std::map<std::string, Known> documents_;  // by content
  std::vector<OUString> flags_, properties_;  // what a copy sets, first the switches, then the rest
};

// Sets or, with an empty name, removes the page style the body's first paragraph
// starts a page with.
void SetFirstPageStyle(Document& doc, const OUString& name);

}  // namespace word
