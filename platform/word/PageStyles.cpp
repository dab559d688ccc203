// Page styles of their own for every document in the result.
#include "platform/word/PageStyles.h"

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
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextCopy.hpp>

#include <algorithm>
#include <string>

namespace word {
namespace {


// The office's own page styles, alike in every document.
bool BuiltIn(const OUString& name) {
  static const std::set<OUString> builtIn = {"Standard", "First Page", "Left Page", "Right Page", "Envelope",
                                             "Index",    "HTML",       "Footnote",  "Endnote",    "Landscape"};
  return builtIn.count(name) > 0;
}

// An empty header (or footer) that takes none of the text's room: from 1 mm off the
// paper's edge to where the text begins. A margin too narrow for one keeps none.
void EmptyHeader(const Reference<css::beans::XPropertySet>& style, const std::string& kind, const char* margin) {
  constexpr sal_Int32 kEdge = 100, kRoom = 500;  // 1/100 mm: 1 mm off the edge, at least 5 mm for the line
  sal_Int32 space = 0;
  style->getPropertyValue(OUString::createFromAscii(margin)) >>= space;
  if (space < kEdge + kRoom) return;
  style->setPropertyValue(ToOUString(kind + "IsOn"), css::uno::Any(true));
  const OUString names[] = {OUString::createFromAscii(margin), ToOUString(kind + "BodyDistance"),
                            ToOUString(kind + "Height"), ToOUString(kind + "IsDynamicHeight")};
  const css::uno::Any values[] = {css::uno::Any(kEdge), css::uno::Any(sal_Int32(0)), css::uno::Any(space - kEdge),
                                  css::uno::Any(false)};
  SetValues(style, std::vector<OUString>(names, names + 4), Sequence<css::uno::Any>(values, 4));
}

// Whether pages may have the style. The office doesn't count a page style as used by
// a paragraph that a paste brought, so every one of a document's own counts.
bool InUse(const OUString& name, const Reference<css::style::XStyle>& style) {
  return !BuiltIn(name) || style->isInUse();
}

// The header and footer texts a page style has of its own: the shared one, and the
// left and first-page ones where they differ from it.
std::vector<const char*> OwnTexts(const Reference<css::beans::XPropertySet>& style) {
  const OUString names[] = {"FirstIsShared", "FooterIsOn", "FooterIsShared", "HeaderIsOn", "HeaderIsShared"};
  const auto values = Reference<css::beans::XMultiPropertySet>(style, UNO_QUERY_THROW)
                          ->getPropertyValues(Sequence<OUString>(names, 5));
  bool firstShared = true, footer = false, footerShared = true, header = false, headerShared = true;
  values[0] >>= firstShared;
  values[1] >>= footer;
  values[2] >>= footerShared;
  values[3] >>= header;
  values[4] >>= headerShared;
  std::vector<const char*> texts;
  if (header) {
    texts.push_back("HeaderText");
    if (!headerShared) texts.push_back("HeaderTextLeft");
    if (!firstShared) texts.push_back("HeaderTextFirst");
  }
  if (footer) {
    texts.push_back("FooterText");
    if (!footerShared) texts.push_back("FooterTextLeft");
    if (!firstShared) texts.push_back("FooterTextFirst");
  }
  return texts;
}


}  // namespace

OUString PageStyles::Unused(const OUString& name, const std::set<OUString>& taken) {
  for (int n = 2;; ++n) {
    OUString candidate = name + ToOUString("_" + std::to_string(n));
    if (!taken.count(candidate) && !issued_.count(candidate)) {
      issued_.insert(candidate);
      return candidate;
    }
  }
}

void PageStyles::Copy(Document& doc, const Reference<css::container::XNameContainer>& pages, const OUString& from,
                      const OUString& to) {
  Reference<css::beans::XPropertySet> source(pages->getByName(from), UNO_QUERY_THROW);
  if (properties_.empty()) {
    // Texts are copied as texts; names and what links styles are set apart.
    static const std::set<OUString> apart = {"Name", "DisplayName", "FollowStyle", "IsPhysical", "IsHidden",
                                             "StyleInteropGrabBag", "HeaderText", "HeaderTextLeft",
                                             "HeaderTextRight", "HeaderTextFirst", "FooterText", "FooterTextLeft",
                                             "FooterTextRight", "FooterTextFirst"};
    static const std::set<OUString> switches = {"HeaderIsOn", "FooterIsOn", "HeaderIsShared", "FooterIsShared",
                                                "FirstIsShared"};
    for (const auto& p : source->getPropertySetInfo()->getProperties()) {
      if ((p.Attributes & css::beans::PropertyAttribute::READONLY) || apart.count(p.Name)) continue;
      (switches.count(p.Name) ? flags_ : properties_).push_back(p.Name);
    }
    std::sort(flags_.begin(), flags_.end());
    std::sort(properties_.begin(), properties_.end());
  }
  Reference<css::lang::XMultiServiceFactory> factory(doc.model, UNO_QUERY_THROW);
  Reference<css::beans::XPropertySet> copy(factory->createInstance("com.sun.star.style.PageStyle"), UNO_QUERY_THROW);
  pages->insertByName(to, css::uno::Any(copy));
  Reference<css::beans::XMultiPropertySet> values(source, UNO_QUERY_THROW);
  SetChanged(copy, flags_, values->getPropertyValues(Sequence<OUString>(flags_.data(), flags_.size())));
  SetChanged(copy, properties_, values->getPropertyValues(Sequence<OUString>(properties_.data(), properties_.size())));
  for (const char* text : OwnTexts(source)) {
    Reference<css::text::XTextCopy> original, made;
    source->getPropertyValue(OUString::createFromAscii(text)) >>= original;
    copy->getPropertyValue(OUString::createFromAscii(text)) >>= made;
    if (original.is() && made.is()) made->copyText(original);
  }
}

OUString PageStyles::NameApart(Document& doc, Document& target, const std::string& key, bool firstPage) {
  // What a document of that content has is asked once: most have only built-in styles,
  // and where no page starts, none needs a new name then.
  auto known = documents_.find(key);
  if (known == documents_.end() || key.empty()) {
    Reference<css::beans::XPropertySet> first(Body(doc)->createTextCursor(), UNO_QUERY_THROW);
    doc.held.push_back(first);
    OUString start;
    first->getPropertyValue("PageDescName") >>= start;
    const auto all = StyleFamily(doc, "PageStyles")->getElementNames();
    known = documents_.insert_or_assign(key, Known{start.isEmpty() ? OUString("Standard") : start,
                                                   std::any_of(all.begin(), all.end(), [](const OUString& n) { return !BuiltIn(n); })}).first;
  }
  if (!firstPage && !known->second.ownStyles) return {};
  const OUString start = known->second.start;
  const auto pages = StyleFamily(doc, "PageStyles");
  // The same copies as an earlier document of the same content made (and its paste
  // brought into the target): here they are only names, the paste keeps the target's.
  auto earlier = made_.find({key, start});
  auto reuse = [&] {
    Reference<css::lang::XMultiServiceFactory> factory(doc.model, UNO_QUERY_THROW);
    for (const auto& made : earlier->second)
      pages->insertByName(made.copy, css::uno::Any(factory->createInstance("com.sun.star.style.PageStyle")));
    return earlier->second.front().copy;
  };
  if (firstPage && !known->second.ownStyles && earlier != made_.end()) return reuse();
  const auto names = pages->getElementNames();
  if (targetNames_.empty()) {
    const auto there = StyleFamily(target, "PageStyles")->getElementNames();
    targetNames_.insert(there.begin(), there.end());
  }
  std::set<OUString> taken(targetNames_);
  taken.insert(names.begin(), names.end());

  // Its own styles keep their pages, headers and followers under a new name.
  for (const auto& name : names) {
    if (BuiltIn(name)) continue;
    if (targetNames_.count(name) || issued_.count(name)) {
      const OUString apart = Unused(name, taken);
      Reference<css::container::XNamed>(pages->getByName(name), UNO_QUERY_THROW)->setName(apart);
      targetNames_.insert(apart);
    } else {
      issued_.insert(name);
      targetNames_.insert(name);
    }
  }

  if (!firstPage) return {};
  // The built-in ones its first page begins, as copies.
  if (!BuiltIn(start)) return start;
  if (earlier != made_.end()) return reuse();
  std::vector<Made> copies;
  for (OUString name = start; BuiltIn(name);) {
    if (std::any_of(copies.begin(), copies.end(), [&](const Made& m) { return m.original == name; })) break;
    Made made{name, Unused(name, taken), {}};
    Copy(doc, pages, name, made.copy);
    targetNames_.insert(made.copy);
    Reference<css::beans::XPropertySet>(pages->getByName(name), UNO_QUERY_THROW)->getPropertyValue("FollowStyle") >>=
        made.follow;
    copies.push_back(made);
    name = made.follow;
  }
  // Each copy is followed by the copy of its original's follower, or by that follower
  // itself where it is one of the document's own.
  for (const auto& made : copies) {
    auto copied = std::find_if(copies.begin(), copies.end(), [&](const Made& m) { return m.original == made.follow; });
    const OUString follow = copied != copies.end() ? copied->copy : made.follow.isEmpty() ? made.copy : made.follow;
    Reference<css::beans::XPropertySet>(pages->getByName(made.copy), UNO_QUERY_THROW)
        ->setPropertyValue("FollowStyle", css::uno::Any(follow));
  }
  if (!key.empty()) made_[{key, start}] = copies;
  return copies.front().copy;
}

void SetFirstPageStyle(Document& doc, const OUString& name) {
  Reference<css::beans::XPropertySet> first(Body(doc)->createTextCursor(), UNO_QUERY_THROW);
  doc.held.push_back(first);
  first->setPropertyValue("PageDescName", css::uno::Any(name));
}

void PageStyles::AllLandscape(Document& doc) {
  const auto pages = StyleFamily(doc, "PageStyles");
  const auto names = pages->getElementNames();
  for (const auto& name : names) {
    Reference<css::style::XStyle> style(pages->getByName(name), UNO_QUERY_THROW);
    if (!InUse(name, style)) continue;
    Reference<css::beans::XPropertySet> props(style, UNO_QUERY_THROW);
    sal_Int32 width = 0, height = 0;
    props->getPropertyValue("Width") >>= width;
    props->getPropertyValue("Height") >>= height;
    // The flag alone swaps nothing: the size must follow it.
    props->setPropertyValue("IsLandscape", css::uno::Any(true));
    props->setPropertyValue("Width", css::uno::Any(std::max(width, height)));
    props->setPropertyValue("Height", css::uno::Any(std::min(width, height)));
  }
}

void PageStyles::ReadyForWordFile(Document& doc) {
  const auto pages = StyleFamily(doc, "PageStyles");
  const OUString names[] = {"FirstIsShared", "FollowStyle", "FooterIsOn", "FooterIsShared", "HeaderIsOn",
                            "HeaderIsShared"};
  struct Page {
    Reference<css::beans::XPropertySet> style;
    bool footer = false, footerShared = true, header = false, headerShared = true;
    bool firstOwn = false;  // a first page of its own: a one-page style followed by another, or a first header
  };
  std::vector<Page> used;
  bool leftOfTheirOwn = false, headers = false, footers = false;
  std::vector<OUString> next;  // the styles in use, then the ones they are followed by
  for (const auto& name : pages->getElementNames()) {
    if (InUse(name, Reference<css::style::XStyle>(pages->getByName(name), UNO_QUERY_THROW))) next.push_back(name);
  }
  std::set<OUString> seen(next.begin(), next.end());
  while (!next.empty()) {
    const OUString name = next.back();
    next.pop_back();
    Page page;
    page.style.set(pages->getByName(name), UNO_QUERY_THROW);
    const auto values = Reference<css::beans::XMultiPropertySet>(page.style, UNO_QUERY_THROW)
                            ->getPropertyValues(Sequence<OUString>(names, 6));
    bool firstShared = true;
    OUString follow;
    values[0] >>= firstShared;
    values[1] >>= follow;
    values[2] >>= page.footer;
    values[3] >>= page.footerShared;
    values[4] >>= page.header;
    values[5] >>= page.headerShared;
    const bool oneOfTwo = !follow.isEmpty() && follow != name;
    page.firstOwn = oneOfTwo || !firstShared;
    if (oneOfTwo && pages->hasByName(follow) && seen.insert(follow).second) next.push_back(follow);
    leftOfTheirOwn = leftOfTheirOwn || (page.footer && !page.footerShared) || (page.header && !page.headerShared);
    headers = headers || page.header;
    footers = footers || page.footer;
    used.push_back(page);
  }
  for (const auto& page : used) {
    // A Word file gives a section without a header of its own the one before it had: it
    // gets an empty one, between the paper's edge and its text.
    if (headers && !page.header) EmptyHeader(page.style, "Header", "TopMargin");
    if (footers && !page.footer) EmptyHeader(page.style, "Footer", "BottomMargin");
    // Where one page style has headers or footers of its own for left pages, a Word
    // file switches left-page headers on for the whole document, and page styles whose
    // left pages share the right pages' would show none there: they get a copy.
    if (!leftOfTheirOwn || page.firstOwn) continue;  // (a first-page header stands on it, left or right)
    for (const char* kind : {"Header", "Footer"}) {
      const bool header = kind[0] == 'H';
      if (!(header ? page.header && page.headerShared : page.footer && page.footerShared)) continue;
      const std::string prefix = kind;
      page.style->setPropertyValue(ToOUString(prefix + "IsShared"), css::uno::Any(false));
      Reference<css::text::XText> right, left;
      page.style->getPropertyValue(ToOUString(prefix + "Text")) >>= right;
      page.style->getPropertyValue(ToOUString(prefix + "TextLeft")) >>= left;
      // (The office may copy it itself when the header stops being shared.)
      if (right.is() && left.is() && left->getString().isEmpty() && !right->getString().isEmpty())
        Reference<css::text::XTextCopy>(left, UNO_QUERY_THROW)->copyText(Reference<css::text::XTextCopy>(right, UNO_QUERY_THROW));
    }
  }
}

}  // namespace word
