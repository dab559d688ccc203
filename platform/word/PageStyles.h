#pragma once
// Each document's pages come with it: its page styles get names of their own in the
// result, so that one document's paper, margins, columns, headers and footers never
// change another's (the office's paste keeps the target's definition of a style of
// the same name).
#include <set>
#include <vector>

#include "platform/word/Document.h"

namespace word {

class PageStyles {
 public:
  // In a copied document, before the copy: its own page styles that the target
  // already has a style of that name for get a new name, and the built-in ones its
  // first page uses (which the office won't rename) are copied under a new name,
  // headers and footers included. Returns the name of the page style its first page
  // has now.
  OUString NameApart(Document& doc, Document& target);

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

  std::set<OUString> issued_;                 // names given in this session
  std::vector<OUString> flags_, properties_;  // what a copy sets, first the switches, then the rest
};

// Sets or, with an empty name, removes the page style the body's first paragraph
// starts a page with.
void SetFirstPageStyle(Document& doc, const OUString& name);

}  // namespace word
