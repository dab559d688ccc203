// Paragraph and character styles that keep each document's look in the result.
#include "platform/word/Styles.h"

#include <com/sun/star/beans/PropertyAttribute.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/XStyle.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>

#include <algorithm>

namespace word {
namespace {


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

// A character style's own values, and nothing for those it takes from its base: its text
// takes the rest from its paragraph, whatever the document's defaults.
Sequence<css::uno::Any> OwnValues(const Reference<css::beans::XPropertySet>& style, const std::vector<OUString>& names) {
  const Sequence<OUString> asked(names.data(), static_cast<sal_Int32>(names.size()));
  const auto states = Reference<css::beans::XPropertyState>(style, UNO_QUERY_THROW)->getPropertyStates(asked);
  auto values = Reference<css::beans::XMultiPropertySet>(style, UNO_QUERY_THROW)->getPropertyValues(asked);
  auto* value = values.getArray();
  for (sal_Int32 i = 0; i < states.getLength(); ++i)
    if (states[i] != css::beans::PropertyState_DIRECT_VALUE) value[i].clear();
  return values;
}

Sequence<css::uno::Any> Values(const Reference<css::beans::XPropertySet>& style, const std::vector<OUString>& names) {
  return Reference<css::beans::XMultiPropertySet>(style, UNO_QUERY_THROW)
      ->getPropertyValues(Sequence<OUString>(names.data(), static_cast<sal_Int32>(names.size())));
}


}  // namespace

Styles::Analysis Styles::Analyse(Document& doc) {
  Analysis analysis;
  // The office lists the styles a document has first, then the ones it could make:
  // the first one it hasn't ends the search. (A few questions instead of hundreds.)
  const auto paragraphs = StyleFamily(doc, "ParagraphStyles");
  const auto names = paragraphs->getElementNames();
  const OUString asked[] = {"DisplayName", "IsPhysical"};
  for (const auto& name : names) {
    Reference<css::style::XStyle> style(paragraphs->getByName(name), UNO_QUERY_THROW);
    Reference<css::beans::XPropertySet> props(style, UNO_QUERY_THROW);
    const auto answers = Reference<css::beans::XMultiPropertySet>(props, UNO_QUERY_THROW)
                             ->getPropertyValues(Sequence<OUString>(asked, 2));
    bool physical = false;
    answers[1] >>= physical;
    if (!physical) break;
    // (The base of all styles counts also where no text has it.)
    if (name != "Standard" && !style->isInUse()) continue;
    if (properties_.empty()) properties_ = LookProperties(props);
    Used used{name, name, !style->isUserDefined(), Values(props, properties_)};
    answers[0] >>= used.shown;
    analysis.paragraphs.push_back(std::move(used));
  }
  for (const auto& name : StyleFamily(doc, "CharacterStyles")->getElementNames())
    if (!BuiltInCharacterStyle(name)) analysis.characters.emplace_back(name, Sequence<css::uno::Any>());
  return analysis;
}

// The target's style of that name as far as it has one; asked once.
const Sequence<css::uno::Any>* Styles::InTarget(Document& target, const OUString& name) {
  auto known = target_.find(name);
  if (known == target_.end()) {
    std::optional<Sequence<css::uno::Any>> look;
    const auto paragraphs = StyleFamily(target, "ParagraphStyles");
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

// A copy has no base style: its look is what it sets itself on the target's defaults.
void Styles::SetLook(const Reference<css::beans::XPropertySet>& style, const Sequence<css::uno::Any>& values,
                     Document& target) {
  if (!targetDefaults_.hasElements()) {
    // The defaults are what a style of no base and no values of its own has.
    const auto paragraphs = StyleFamily(target, "ParagraphStyles");
    Reference<css::lang::XMultiServiceFactory> factory(target.model, UNO_QUERY_THROW);
    Reference<css::beans::XPropertySet> probe(factory->createInstance("com.sun.star.style.ParagraphStyle"),
                                              UNO_QUERY_THROW);
    OUString name;
    for (int n = 0; name.isEmpty() || paragraphs->hasByName(name); ++n)
      name = ToOUString("Defaults " + std::to_string(reinterpret_cast<uintptr_t>(this) + n));
    paragraphs->insertByName(name, css::uno::Any(probe));
    targetDefaults_ = Values(Reference<css::beans::XPropertySet>(paragraphs->getByName(name), UNO_QUERY_THROW), properties_);
    paragraphs->removeByName(name);
  }
  SetOtherThan(style, properties_, values, targetDefaults_);
}

OUString Styles::Unused(const OUString& shown, Document& target) {
  const auto paragraphs = StyleFamily(target, "ParagraphStyles");
  for (;;) {
    OUString candidate = shown + ToOUString(" (" + std::to_string(++copies_) + ")");
    if (!issued_.count(candidate) && !paragraphs->hasByName(candidate)) {
      issued_.insert(candidate);
      return candidate;
    }
  }
}

void Styles::KeepLooks(Document& doc, Document& target, const std::string& key) {
  // The same file's content has the same styles: asked once; and where they needed
  // nothing, they need nothing as long as the target has no new style names.
  if (!key.empty() && quiet_.count(key) && quiet_[key] == names_) return;
  auto cached = analysed_.find(key);
  if (cached == analysed_.end()) cached = analysed_.emplace(key, Analyse(doc)).first;
  bool changed = false;
  const Analysis& analysis = cached->second;  // (its character styles' looks are asked as needed)

  const auto paragraphs = StyleFamily(doc, "ParagraphStyles");
  for (const auto& used : analysis.paragraphs) {
    const auto* there = InTarget(target, used.name);
    if (there && *there == used.values) continue;  // alike: the target's serves
    if (!there) {
      // The paste makes it as it is here, on bases that look as they do here (those the
      // target has otherwise were carried apart before it: the first style listed is
      // the base of all). One based on nothing takes the rest from the defaults, which
      // are the target's there: it brings this document's as values of its own.
      Reference<css::style::XStyle> style(paragraphs->getByName(used.name), UNO_QUERY_THROW);
      if (used.name != "Standard" && style->getParentStyle().isEmpty()) {
        changed = true;
        SetLook(Reference<css::beans::XPropertySet>(style, UNO_QUERY_THROW), used.values, target);
      }
      target_[used.name] = used.values;
      ++names_;
      continue;
    }
    changed = true;
    Reference<css::beans::XPropertySet> style(paragraphs->getByName(used.name), UNO_QUERY_THROW);
    // The target has one of that name that looks otherwise: a copy under a new name, the
    // same one as an earlier document's copy that looks alike.
    auto& alike = paragraphCopies_[used.name];
    auto earlier = std::find_if(alike.begin(), alike.end(), [&](const Copy& c) { return c.values == used.values; });
    // (A document of other content with a style of that name keeps it: the copy can't be
    // named so.)
    const bool made = earlier != alike.end() && (earlier->maker == key || !paragraphs->hasByName(earlier->copy));
    const OUString copy = made ? earlier->copy : Unused(used.shown, target);
    if (!made) alike.push_back({used.values, copy, key});
    if (!used.builtIn) {
      Reference<css::container::XNamed>(style, UNO_QUERY_THROW)->setName(copy);
      if (!made) {
        Reference<css::style::XStyle>(style, UNO_QUERY_THROW)->setParentStyle(OUString());
        SetLook(style, used.values, target);
      }
    } else {
      // The office renames no built-in style, and moving text to another style drops its
      // paragraphs' own formatting. But a style that is removed hands its text on to its
      // base style, formatting and all: the copy becomes its base, then it goes (in the
      // office's copy of the document only).
      Reference<css::lang::XMultiServiceFactory> factory(doc.model, UNO_QUERY_THROW);
      Reference<css::beans::XPropertySet> base(factory->createInstance("com.sun.star.style.ParagraphStyle"),
                                               UNO_QUERY_THROW);
      paragraphs->insertByName(copy, css::uno::Any(base));
      if (!made) SetLook(base, used.values, target);  // (else the target's, alike, serves)
      Reference<css::style::XStyle>(style, UNO_QUERY_THROW)->setParentStyle(copy);
      paragraphs->removeByName(used.name);
    }
    target_[copy] = used.values;
  }

  // Character styles of its own that the target has by the same name and otherwise:
  // renamed, so that the paste brings this document's.
  if (cached->second.characters.empty()) {
    if (!changed) quiet_[key] = names_;
    return;
  }
  const auto characters = StyleFamily(doc, "CharacterStyles");
  const auto targetCharacters = StyleFamily(target, "CharacterStyles");
  if (targetCharacterNames_.empty()) {
    const auto names = targetCharacters->getElementNames();
    targetCharacterNames_.insert(names.begin(), names.end());
  }
  for (auto& [name, values] : cached->second.characters) {
    // (One the target hasn't comes with the paste, should it be used.)
    if (!targetCharacterNames_.count(name)) continue;
    if (!values.hasElements()) {
      Reference<css::beans::XPropertySet> here(characters->getByName(name), UNO_QUERY_THROW);
      if (character_.empty()) character_ = LookProperties(here);
      values = OwnValues(here, character_);
    }
    auto known = targetCharacters_.find(name);
    if (known == targetCharacters_.end()) {
      if (!targetCharacters->hasByName(name)) continue;  // an earlier document's that no text used
      Reference<css::beans::XPropertySet> there(targetCharacters->getByName(name), UNO_QUERY_THROW);
      known = targetCharacters_.emplace(name, OwnValues(there, character_)).first;
    }
    if (known->second == values) continue;
    changed = true;
    auto& alike = characterCopies_[name];
    auto earlier = std::find_if(alike.begin(), alike.end(), [&](const Copy& c) { return c.values == values; });
    OUString copy;
    if (earlier != alike.end() && (earlier->maker == key || !characters->hasByName(earlier->copy))) {
      copy = earlier->copy;
    } else {
      for (int n = 2;; ++n) {
        copy = name + ToOUString("_" + std::to_string(n));
        if (!targetCharacters_.count(copy) && !targetCharacterNames_.count(copy) && !characters->hasByName(copy)) break;
      }
      alike.push_back({values, copy, key});
      targetCharacters_[copy] = values;
      names_ += targetCharacterNames_.insert(copy).second;
    }
    Reference<css::container::XNamed>(characters->getByName(name), UNO_QUERY_THROW)->setName(copy);
  }
  // What the paste brings (a superset: only those in use arrive).
  for (const auto& [name, values] : cached->second.characters) names_ += targetCharacterNames_.insert(name).second;
  if (!changed) quiet_[key] = names_;
}

}  // namespace word
