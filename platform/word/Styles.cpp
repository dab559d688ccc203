// Paragraph and character styles that keep each document's look in the result.
#include "platform/word/Styles.h"

#include <com/sun/star/beans/PropertyAttribute.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/XStyle.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>

#include <algorithm>

namespace word {
namespace {

Reference<css::container::XNameContainer> Family(Document& doc, const char* name) {
  Reference<css::style::XStyleFamiliesSupplier> families(doc.model, UNO_QUERY_THROW);
  return Reference<css::container::XNameContainer>(families->getStyleFamilies()->getByName(OUString::createFromAscii(name)),
                                                   UNO_QUERY_THROW);
}

// The office's own character styles, alike in every document: a document's definition
// of one of these can't be carried apart (no call moves text to another character style).
bool BuiltInCharacterStyle(const OUString& name) {
  static const std::set<OUString> builtIn = {
      "Standard",         "Footnote Symbol", "Page Number",      "Caption characters", "Drop Caps",
      "Numbering Symbols", "Bullet Symbols",  "Internet link",    "Visited Internet Link", "Placeholder",
      "Index Link",       "Endnote Symbol",  "Line numbering",   "Main index entry",   "Footnote anchor",
      "Endnote anchor",   "Rubies",          "Vertical Numbering Symbols", "Emphasis", "Citation",
      "Strong Emphasis",  "Source Text",     "Example",          "User Entry",         "Variable",
      "Definition",       "Teletype"};
  return builtIn.count(name) > 0;
}

// What a style's look is made of: every value it has, but names that tie it to other
// styles, the office's bookkeeping and objects of its own document.
std::vector<OUString> LookProperties(const Reference<css::beans::XPropertySet>& style) {
  static const std::set<OUString> apart = {
      "Name",          "DisplayName", "ParentStyle", "FollowStyle", "IsPhysical", "IsAutoUpdate", "Category",
      "Hidden",        "IsHidden",    "StyleInteropGrabBag", "PageDescName", "ListId", "ParaStyleConditions",
      "ParaBackGraphicURL", "FillBitmapURL", "FillBitmapName", "ParaBackGraphicFilter", "LinkStyle",
      // Theme references that a Word writer resolves against the target's theme, not this one's.
      "CharInteropGrabBag", "ParaInteropGrabBag"};
  std::vector<OUString> names;
  for (const auto& p : style->getPropertySetInfo()->getProperties()) {
    if ((p.Attributes & css::beans::PropertyAttribute::READONLY) || apart.count(p.Name) ||
        p.Type.getTypeClass() == css::uno::TypeClass_INTERFACE)
      continue;
    names.push_back(p.Name);
  }
  std::sort(names.begin(), names.end());
  // One value the office can't give fails the whole question: such ones are left out.
  try {
    Reference<css::beans::XMultiPropertySet>(style, UNO_QUERY_THROW)
        ->getPropertyValues(Sequence<OUString>(names.data(), static_cast<sal_Int32>(names.size())));
    return names;
  } catch (const css::lang::DisposedException&) {
    throw;
  } catch (const css::uno::Exception&) {
  }
  std::vector<OUString> readable;
  for (const auto& name : names) {
    try {
      style->getPropertyValue(name);
      readable.push_back(name);
    } catch (const css::lang::DisposedException&) {
      throw;
    } catch (const css::uno::Exception&) {
    }
  }
  return readable;
}

Sequence<css::uno::Any> Values(const Reference<css::beans::XPropertySet>& style, const std::vector<OUString>& names) {
  return Reference<css::beans::XMultiPropertySet>(style, UNO_QUERY_THROW)
      ->getPropertyValues(Sequence<OUString>(names.data(), static_cast<sal_Int32>(names.size())));
}


}  // namespace

Styles::Analysis Styles::Analyse(Document& doc) {
  Analysis analysis;
  const auto paragraphs = Family(doc, "ParagraphStyles");
  const auto names = paragraphs->getElementNames();
  for (const auto& name : names) {
    Reference<css::style::XStyle> style(paragraphs->getByName(name), UNO_QUERY_THROW);
    if (!style->isInUse()) continue;
    Reference<css::beans::XPropertySet> props(style, UNO_QUERY_THROW);
    if (properties_.empty()) properties_ = LookProperties(props);
    Used used{name, name, !style->isUserDefined(), Values(props, properties_)};
    props->getPropertyValue("DisplayName") >>= used.shown;
    analysis.paragraphs.push_back(std::move(used));
  }
  const auto characters = Family(doc, "CharacterStyles");
  for (const auto& name : characters->getElementNames()) {
    if (BuiltInCharacterStyle(name)) continue;
    Reference<css::beans::XPropertySet> props(characters->getByName(name), UNO_QUERY_THROW);
    if (character_.empty()) character_ = LookProperties(props);
    analysis.characters.emplace_back(name, Values(props, character_));
  }
  return analysis;
}

// The target's style of that name as far as it has one; asked once.
const Sequence<css::uno::Any>* Styles::InTarget(Document& target, const OUString& name) {
  auto known = target_.find(name);
  if (known == target_.end()) {
    std::optional<Sequence<css::uno::Any>> look;
    const auto paragraphs = Family(target, "ParagraphStyles");
    if (paragraphs->hasByName(name)) {
      Reference<css::beans::XPropertySet> style(paragraphs->getByName(name), UNO_QUERY_THROW);
      bool physical = false;
      style->getPropertyValue("IsPhysical") >>= physical;
      // A built-in style the target never used is made from the pasted one's.
      if (physical) look = Values(style, properties_);
    }
    known = target_.emplace(name, std::move(look)).first;
  }
  return known->second ? &*known->second : nullptr;
}

OUString Styles::Unused(const OUString& shown, Document& target) {
  const auto paragraphs = Family(target, "ParagraphStyles");
  for (;;) {
    OUString candidate = shown + ToOUString(" (" + std::to_string(++copies_) + ")");
    if (!issued_.count(candidate) && !paragraphs->hasByName(candidate)) {
      issued_.insert(candidate);
      return candidate;
    }
  }
}

void Styles::KeepLooks(Document& doc, Document& target, const std::string& key) {
  // The same file's content has the same styles: asked once.
  auto cached = analysed_.find(key);
  if (cached == analysed_.end()) cached = analysed_.emplace(key, Analyse(doc)).first;
  const Analysis& analysis = cached->second;

  const auto paragraphs = Family(doc, "ParagraphStyles");
  for (const auto& used : analysis.paragraphs) {
    const auto* there = InTarget(target, used.name);
    if (there && *there == used.values) continue;  // alike: the target's serves
    Reference<css::beans::XPropertySet> style(paragraphs->getByName(used.name), UNO_QUERY_THROW);
    if (!there) {
      // The paste makes it: with every value its own, it looks as it did here.
      SetValues(style, properties_, used.values);
      target_[used.name] = used.values;
      continue;
    }
    // The target has one of that name that looks otherwise: a copy under a new name, the
    // same one as an earlier document's copy that looks alike.
    auto& alike = paragraphCopies_[used.name];
    auto earlier = std::find_if(alike.begin(), alike.end(), [&](const auto& c) { return c.first == used.values; });
    // (A document of its own with a style of that name keeps it: the copy can't be named so.)
    const bool made = earlier != alike.end() && !paragraphs->hasByName(earlier->second);
    const OUString copy = made ? earlier->second : Unused(used.shown, target);
    if (!made) alike.emplace_back(used.values, copy);
    if (!used.builtIn) {
      Reference<css::container::XNamed>(style, UNO_QUERY_THROW)->setName(copy);
      if (!made) SetValues(style, properties_, used.values);
    } else {
      // The office renames no built-in style, and moving text to another style drops its
      // paragraphs' own formatting. But a style that is removed hands its text on to its
      // base style, formatting and all: the copy becomes its base, then it goes (in the
      // office's copy of the document only).
      Reference<css::lang::XMultiServiceFactory> factory(doc.model, UNO_QUERY_THROW);
      Reference<css::beans::XPropertySet> base(factory->createInstance("com.sun.star.style.ParagraphStyle"),
                                               UNO_QUERY_THROW);
      paragraphs->insertByName(copy, css::uno::Any(base));
      if (!made) SetValues(base, properties_, used.values);  // (else the target's, alike, serves)
      Reference<css::style::XStyle>(style, UNO_QUERY_THROW)->setParentStyle(copy);
      paragraphs->removeByName(used.name);
    }
    target_[copy] = used.values;
  }

  // Character styles of its own that the target has by the same name and otherwise:
  // renamed, so that the paste brings this document's.
  const auto characters = Family(doc, "CharacterStyles");
  const auto targetCharacters = Family(target, "CharacterStyles");
  for (const auto& [name, values] : analysis.characters) {
    auto known = targetCharacters_.find(name);
    if (known == targetCharacters_.end()) {
      if (!targetCharacters->hasByName(name)) {
        targetCharacters_[name] = values;  // the paste brings it, should it be used
        continue;
      }
      Reference<css::beans::XPropertySet> there(targetCharacters->getByName(name), UNO_QUERY_THROW);
      known = targetCharacters_.emplace(name, Values(there, character_)).first;
    }
    if (known->second == values) continue;
    auto& alike = characterCopies_[name];
    auto earlier = std::find_if(alike.begin(), alike.end(), [&](const auto& c) { return c.first == values; });
    OUString copy;
    if (earlier != alike.end() && !characters->hasByName(earlier->second)) {
      copy = earlier->second;
    } else {
      for (int n = 2;; ++n) {
        copy = name + ToOUString("_" + std::to_string(n));
        if (!targetCharacters_.count(copy) && !targetCharacters->hasByName(copy) && !characters->hasByName(copy)) break;
      }
      alike.emplace_back(values, copy);
      targetCharacters_[copy] = values;
    }
    Reference<css::container::XNamed>(characters->getByName(name), UNO_QUERY_THROW)->setName(copy);
  }
}

}  // namespace word
