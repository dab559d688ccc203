// What a Word document's body leans on outside it travels with its copy: a new
// document lays text out by the office's own rules, and the .docx writer names the
// theme and table styles that only the copied document held.
#include "platform/word/WordParts.h"

#include <com/sun/star/beans/UnknownPropertyException.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/text/XTextSectionsSupplier.hpp>

#include <algorithm>
#include <vector>

namespace word {

namespace {

// The layout settings the office reads a Word document with, where a new document of
// its own differs (tab stops measured from the indent, none past the margin: a table
// of contents' page numbers went beyond the page in .docx output).
const OUString kLayout[] = {
    "AddExternalLeading", "AddFrameOffsets", "AddParaTableSpacing", "AddParaTableSpacingAtStart",
    "AddVerticalFrameOffsets", "ApplyParagraphMarkFormatToNumbering", "BackgroundParaOverDrawings",
    "ClippedPictures", "CollapseEmptyCellPara", "ConsiderTextWrapOnObjPos", "ContinuousEndnotes",
    "DisableOffPagePositioning", "DoNotCaptureDrawObjsOnPage", "DoNotJustifyLinesWithManualBreak",
    "FloattableNomargins", "FrameAutowidthWithMorePara", "HeaderSpacingBelowLastPara",
    "IgnoreFirstLineIndentInNumbering", "IgnoreTabsAndBlanksForLineCalculation", "InvertBorderSpacing",
    "IsKernAsianPunctuation", "MsWordCompMinLineHeightByFly", "MsWordCompTrailingBlanks",
    "NoNumberingShowFollowBy", "PropLineSpacingShrinksFirstLine", "SubtractFlysAnchoredAtFlys",
    "SurroundTextWrapSmall", "TabAtLeftIndentForParagraphsInList", "TabOverMargin", "TabOverSpacing",
    "TableRowKeep", "TabsRelativeToIndent", "TreatSingleColumnBreakAsPageBreak", "UnbreakableNumberings",
    "UseFormerLineSpacing", "UseFormerObjectPositioning", "UseFormerTextWrapping", "WordLikeWrapForAsCharFlys"};  // (sorted, as asked)
const Sequence<OUString>& LayoutNames() {
  static const Sequence<OUString> names(kLayout, sizeof kLayout / sizeof kLayout[0]);
  return names;
}

Reference<css::beans::XMultiPropertySet> Settings(Document& doc) {
  return Reference<css::beans::XMultiPropertySet>(
      Reference<css::lang::XMultiServiceFactory>(doc.model, UNO_QUERY_THROW)->createInstance("com.sun.star.text.DocumentSettings"),
      UNO_QUERY_THROW);
}

// Of the office's keepsakes of a .docx for writing it again: the theme (colours and
// fonts that text, shapes and borders name), its languages, the Word version it was
// laid out for, and the table styles (a table's borders that its style gives are
// written as the style's). Protection, custom XML and building blocks stay behind.
bool Carried(const OUString& name) {
  return name == "OOXTheme" || name == "ThemeFontLangProps" || name == "CompatSettings" || name == "tableStyles";
}

// A .docx without a theme still has the entry, empty.
bool Empty(const css::uno::Any& value) {
  Reference<css::uno::XInterface> object;
  Sequence<css::beans::PropertyValue> list;
  if (value >>= object) return !object.is();
  if (value >>= list) return !list.hasElements();
  return !value.hasValue();
}

using Entries = std::vector<css::beans::PropertyValue>;

Entries::iterator Find(Entries& entries, const OUString& name) {
  return std::find_if(entries.begin(), entries.end(), [&](const css::beans::PropertyValue& p) { return p.Name == name; });
}

// Table styles of the same name keep the first document's definition, as paragraph
// styles do.
bool AddTableStyles(css::beans::PropertyValue& into, const css::uno::Any& copied) {
  Sequence<css::beans::PropertyValue> have, more;
  into.Value >>= have;
  copied >>= more;
  Entries styles(have.begin(), have.end());
  for (const auto& style : more)
    if (Find(styles, style.Name) == styles.end()) styles.push_back(style);
  if (styles.size() == static_cast<size_t>(have.getLength())) return false;
  into.Value <<= Sequence<css::beans::PropertyValue>(styles.data(), static_cast<sal_Int32>(styles.size()));
  return true;
}

// A document holds one theme: the result has the first one's. A later document's
// shapes in its theme's colours keep those colours as colours of their own (the .docx
// writer would name them in the first theme's).
bool OwnColours(Document& doc) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  const auto shapes = Reference<css::drawing::XDrawPageSupplier>(doc.model, UNO_QUERY_THROW)->getDrawPage();  // (a text's one page)
#pragma GCC diagnostic pop
  bool any = false;
  for (sal_Int32 i = 0, count = shapes->getCount(); i < count; ++i) {
    Reference<css::beans::XPropertySet> shape(shapes->getByIndex(i), UNO_QUERY);
    Sequence<css::beans::PropertyValue> bag;
    try {
      if (shape.is()) shape->getPropertyValue("InteropGrabBag") >>= bag;
    } catch (const css::beans::UnknownPropertyException&) {
      continue;  // a frame of the office's own
    }
    Entries kept;
    for (const auto& p : bag)
      if (!p.Name.startsWith("SpPrSolidFillSchemeClr") && !p.Name.startsWith("SpPrLnSolidFillSchemeClr")) kept.push_back(p);
    if (kept.size() == static_cast<size_t>(bag.getLength())) continue;
    shape->setPropertyValue("InteropGrabBag", css::uno::Any(Sequence<css::beans::PropertyValue>(
                                                  kept.data(), static_cast<sal_Int32>(kept.size()))));
    any = true;
  }
  return any;  // whether it had shapes in theme colours
}

}  // namespace

// Only a .docx has these parts; reading them is a round trip that carries much.
void WordParts::Take(Document& doc) {
  if (doc.openXml) {
    // (The same file's content has the same parts, and the same shapes.)
    auto known = taken_.find(doc.content);
    if (known == taken_.end()) {
      Sequence<css::beans::PropertyValue> all;
      Reference<css::beans::XPropertySet>(doc.model, UNO_QUERY_THROW)->getPropertyValue("InteropGrabBag") >>= all;
      Entries parts;
      for (const auto& p : all)
        if (Carried(p.Name) && !Empty(p.Value)) parts.push_back(p);
      known = taken_.emplace(doc.content, Taken{Sequence<css::beans::PropertyValue>(parts.data(), static_cast<sal_Int32>(parts.size())),
                                                Find(parts, "OOXTheme") != parts.end(), true}).first;
    }
    doc.wordParts = known->second.parts;
    if (known->second.theme) {
      if (themeSeen_ && known->second.themedShapes) known->second.themedShapes = OwnColours(doc);
      themeSeen_ = true;
    }
  }
  if (layoutRead_) return;
  layout_ = Settings(doc)->getPropertyValues(LayoutNames());
  layoutRead_ = true;
}

void WordParts::Adopt(Document& result) {
  result.wordLayout = true;
  // The merged document is a new one, the user's to edit: the first document's edit
  // restrictions (read only, forms only, changes tracked by password) stay with it.
  // (One by one where one of them is unknown to this office.)
  const css::uno::Any none[] = {css::uno::Any(false), css::uno::Any(false), css::uno::Any(Sequence<sal_Int8>())};
  SetValues(Reference<css::beans::XPropertySet>(Settings(result), UNO_QUERY_THROW),
            {"ProtectForm", "LoadReadonly", "RedlineProtectionKey"}, Sequence<css::uno::Any>(none, 3));
  // (Word protects sections only for a form, and the writers make a protected section
  // a protected form.)
  const auto sections = Reference<css::text::XTextSectionsSupplier>(result.model, UNO_QUERY_THROW)->getTextSections();
  for (const auto& name : sections->getElementNames()) {
    Reference<css::beans::XPropertySet> section(sections->getByName(name), UNO_QUERY_THROW);
    if (section->getPropertyValue("IsProtected") == css::uno::Any(true))
      section->setPropertyValue("IsProtected", css::uno::Any(false));
  }
  if (!result.openXml) return;
  Reference<css::beans::XPropertySet> model(result.model, UNO_QUERY_THROW);
  model->getPropertyValue("InteropGrabBag") >>= result.wordParts;  // (all of it: it is written back whole)
  Entries entries(result.wordParts.begin(), result.wordParts.end());
  const auto restriction = [](const css::beans::PropertyValue& p) {
    return p.Name == "DocumentProtection" || p.Name == "WriteProtection";
  };
  if (std::any_of(entries.begin(), entries.end(), restriction)) {
    entries.erase(std::remove_if(entries.begin(), entries.end(), restriction), entries.end());
    result.wordParts = Sequence<css::beans::PropertyValue>(entries.data(), static_cast<sal_Int32>(entries.size()));
    model->setPropertyValue("InteropGrabBag", css::uno::Any(result.wordParts));
  }
  for (const auto& p : result.wordParts)
    if (p.Name == "OOXTheme" && !Empty(p.Value)) themeSeen_ = true;
}

// A new document's parts are those it was given, kept in its wordParts; an opened
// one's are asked, with the rest of what it keeps for its writer.
void WordParts::Give(Document& result, const Sequence<css::beans::PropertyValue>& copied) {
  if (!result.wordLayout && !result.opened && layoutRead_) {  // (a document opened keeps its own)
    Settings(result)->setPropertyValues(LayoutNames(), layout_);
    result.wordLayout = true;
  }
  if (!copied.hasElements()) return;
  Reference<css::beans::XPropertySet> model(result.model, UNO_QUERY_THROW);
  Sequence<css::beans::PropertyValue> have = result.wordParts;
  if (result.opened) model->getPropertyValue("InteropGrabBag") >>= have;
  Entries entries(have.begin(), have.end());
  bool changed = false;
  for (const auto& part : copied) {
    auto at = Find(entries, part.Name);
    if (at == entries.end()) {
      entries.push_back(part);
      changed = true;
    } else if (Empty(at->Value)) {
      at->Value = part.Value;
      changed = true;
    } else if (part.Name == "tableStyles") {
      changed |= AddTableStyles(*at, part.Value);
    }
  }
  if (!changed) return;
  const Sequence<css::beans::PropertyValue> now(entries.data(), static_cast<sal_Int32>(entries.size()));
  model->setPropertyValue("InteropGrabBag", css::uno::Any(now));
  if (!result.opened) result.wordParts = now;
}

}  // namespace word
