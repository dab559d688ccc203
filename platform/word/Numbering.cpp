// Each document's lists and numbered headings count on their own in the result.
#include "platform/word/Numbering.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XIndexReplace.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/NumberingType.hpp>
#include <com/sun/star/style/XStyle.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XChapterNumberingSupplier.hpp>
#include <com/sun/star/util/XSearchable.hpp>

#include <algorithm>
#include <vector>

namespace word {

namespace {

// The office's own list styles are in every document alike; asking each style
// costs a round trip, so they are known by name. (Renaming one of them fails.)
bool BuiltInList(const OUString& name) {
  static const std::set<OUString> builtIn = {"No List",       "Numbering 123", "Numbering ABC", "Numbering abc",
                                             "Numbering IVX", "Numbering ivx", "List 1",        "List 2",
                                             "List 3",        "List 4",        "List 5"};
  return builtIn.count(name) > 0;
}

Reference<css::container::XNameContainer> ListStyles(Document& doc) {
  if (!doc.lists.is()) {
    Reference<css::style::XStyleFamiliesSupplier> families(doc.model, UNO_QUERY_THROW);
    doc.lists.set(families->getStyleFamilies()->getByName("NumberingStyles"), UNO_QUERY_THROW);
  }
  return doc.lists;
}

// The levels of a document's outline numbering, and the heading styles it numbers,
// when it numbers any; nothing otherwise.
struct Outline {
  std::vector<Sequence<css::beans::PropertyValue>> levels;
  std::set<OUString> headingStyles;
  OUString name;  // the list a heading numbered by it is in
};
Outline HeadingLevels(Document& doc) {
  Outline outline;
  Reference<css::text::XChapterNumberingSupplier> chapters(doc.model, UNO_QUERY);
  const auto replace = chapters.is() ? chapters->getChapterNumberingRules() : nullptr;
  const Reference<css::container::XIndexAccess> rules(replace.get());  // an upcast, not a query
  if (!rules.is()) return outline;
  // Each level is a round trip; outline numbering that numbers headings numbers the
  // first level, so an unnumbered first level ends the search.
  for (sal_Int32 i = 0, count = 1; i < count; ++i) {
    Sequence<css::beans::PropertyValue> level;
    rules->getByIndex(i) >>= level;
    for (const auto& p : level) {
      sal_Int16 type = css::style::NumberingType::NUMBER_NONE;
      OUString style;
      if (p.Name == "NumberingType" && (p.Value >>= type) && type != css::style::NumberingType::NUMBER_NONE && i == 0)
        count = rules->getCount();
      if (p.Name == "HeadingStyleName" && (p.Value >>= style) && !style.isEmpty()) outline.headingStyles.insert(style);
    }
    outline.levels.push_back(level);
  }
  if (outline.levels.size() < 2 || outline.headingStyles.empty()) return {};
  Reference<css::beans::XPropertySet>(replace, UNO_QUERY_THROW)->getPropertyValue("Name") >>= outline.name;
  return outline;
}

}  // namespace

// Each pasted document's lists stay its own: every list style a paste brings gets a
// name no other of the session has, so that the next document's same-named lists
// neither continue these nor take their definitions. (Done in the result, where
// only the list styles in use arrive.)
void ListNames::NameListsApart(Document& doc) {
  const auto lists = ListStyles(doc);
  const auto names = lists->getElementNames();
  std::string suffix;
  for (const auto& name : names) {
    if (BuiltInList(name) || settled_.count(name)) continue;
    if (suffix.empty()) suffix = "_" + std::to_string(++counter_);
    const OUString apart = name + ToOUString(suffix);
    Reference<css::style::XStyle> style(lists->getByName(name), UNO_QUERY_THROW);
    try {
      style->setName(apart);
      settled_.insert(apart);
    } catch (const css::lang::DisposedException&) {
      throw;
    } catch (const css::uno::RuntimeException&) {
      settled_.insert(name);  // one of the office's own that the list above lacks: alike everywhere
    }
  }
}

// Headings numbered through the document's outline numbering would lose their
// numbers in the result, whose outline numbering is its own (and empty): they get
// a list style of their own with the same levels.
void ListNames::NumberHeadings(Document& doc) {
  const Outline outline = HeadingLevels(doc);
  if (outline.levels.empty()) return;
  Reference<css::lang::XMultiServiceFactory> factory(doc.model, UNO_QUERY_THROW);
  const OUString own = ToOUString("Headings_" + std::to_string(++counter_));
  Reference<css::beans::XPropertySet> style(factory->createInstance("com.sun.star.style.NumberingStyle"), UNO_QUERY_THROW);
  ListStyles(doc)->insertByName(own, css::uno::Any(style));
  settled_.insert(own);
  Reference<css::container::XIndexReplace> rules;
  style->getPropertyValue("NumberingRules") >>= rules;
  const sal_Int32 count = std::min(rules.is() ? rules->getCount() : 0, static_cast<sal_Int32>(outline.levels.size()));
  for (sal_Int32 i = 0; i < count; ++i) {
    std::vector<css::beans::PropertyValue> level;
    for (const auto& p : outline.levels[i])
      if (p.Name != "HeadingStyleName") level.push_back(p);
    rules->replaceByIndex(i, css::uno::Any(Sequence<css::beans::PropertyValue>(level.data(), level.size())));
  }
  style->setPropertyValue("NumberingRules", css::uno::Any(rules));

  // The headings: every paragraph of those styles whose numbering comes from its style.
  Reference<css::style::XStyleFamiliesSupplier> families(doc.model, UNO_QUERY_THROW);
  Reference<css::container::XNameAccess> paragraphStyles(families->getStyleFamilies()->getByName("ParagraphStyles"), UNO_QUERY_THROW);
  Reference<css::util::XSearchable> searchable(doc.model, UNO_QUERY_THROW);
  for (const auto& name : outline.headingStyles) {
    if (!paragraphStyles->hasByName(name)) continue;
    OUString shown = name;
    Reference<css::beans::XPropertySet>(paragraphStyles->getByName(name), UNO_QUERY_THROW)->getPropertyValue("DisplayName") >>= shown;
    auto search = searchable->createSearchDescriptor();
    search->setSearchString(shown);
    Reference<css::beans::XPropertySet>(search, UNO_QUERY_THROW)->setPropertyValue("SearchStyles", css::uno::Any(true));
    Reference<css::container::XIndexAccess> found = searchable->findAll(search);
    const sal_Int32 headings = found.is() ? found->getCount() : 0;
    // Only those in the outline's list: one with its numbering switched off, or in a
    // list of its own, stays so. (A found range says that numbering switched off on
    // its paragraph comes from the style, but names the list it is in rightly.)
    for (sal_Int32 i = 0; i < headings; ++i) {
      Reference<css::beans::XPropertySet> heading(found->getByIndex(i), UNO_QUERY);
      if (!heading.is()) continue;
      doc.held.push_back(heading);
      OUString list;
      heading->getPropertyValue("NumberingStyleName") >>= list;
      if (list == outline.name) heading->setPropertyValue("NumberingStyleName", css::uno::Any(own));
    }
  }
}

void LandOutsideLists(Document& doc) {
  Reference<css::beans::XPropertySet>(End(doc), UNO_QUERY_THROW)
      ->setPropertyValue("NumberingStyleName", css::uno::Any(OUString()));
}

}  // namespace word
