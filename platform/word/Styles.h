#pragma once
// Each document's text keeps its own look: the office's paste gives pasted text the
// target's definition of a style of the same name, so where the target already has a
// paragraph style that looks otherwise, the document's text gets a copy of its own
// style under a new name; its character styles likewise. Styles the target lacks come
// with the paste, made to look as they did in the document whatever the target's
// defaults and base styles are.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <com/sun/star/beans/XPropertySet.hpp>

#include "platform/word/Document.h"

namespace word {

class Styles {
 public:
  // In a copied document, before the copy, against the document it will be pasted in.
  // Key: what tells the document's content (documents of equal keys have equal styles).
  void KeepLooks(Document& doc, Document& target, const std::string& key);

 private:
  struct Used {
    OUString name, shown;
    bool builtIn = false;
    Sequence<css::uno::Any> values;
  };
  // What a document's paragraph styles are, asked once for each file's content.
  struct Analysis {
    std::vector<Used> paragraphs;
    std::vector<std::pair<OUString, Sequence<css::uno::Any>>> characters;  // its own character styles, own values
  };
  Analysis Analyse(Document& doc);
  const Sequence<css::uno::Any>* InTarget(Document& target, const OUString& name);
  OUString Unused(const OUString& shown, Document& target);
  void SetLook(const Reference<css::beans::XPropertySet>& style, const Sequence<css::uno::Any>& values,
               Document& target);
  void Properties(const Reference<css::beans::XPropertySet>& style);

  std::vector<OUString> properties_;  // what makes a paragraph style's look
  std::vector<OUString> character_;   // and a character style's
  Sequence<css::uno::Any> targetDefaults_;  // the look of the target's defaults
  // The target's paragraph styles as far as they were asked for or made: their looks,
  // or nothing for one it hasn't got.
  std::map<OUString, std::optional<Sequence<css::uno::Any>>> target_;
  std::map<OUString, Sequence<css::uno::Any>> targetCharacters_;  // own values, as asked
  std::set<OUString> targetCharacterNames_;  // the target's character styles (and what pastes may have brought)
  std::map<std::string, Analysis> analysed_;  // by file content
  // The copies made of each style name, with their looks and the content they were made
  // for.
  struct Copy {
    Sequence<css::uno::Any> values;
    OUString copy;
    std::string maker;
  };
  std::map<OUString, std::vector<Copy>> paragraphCopies_, characterCopies_;
  std::set<OUString> issued_;
  int copies_ = 0;
  // Documents (by content) that needed nothing, and how many style names the target had
  // got to then: a later name may be one of theirs.
  unsigned names_ = 0;
  std::map<std::string, unsigned> quiet_;
};

}  // namespace word
