// Word's formats among the office's, and silent loading.
#include "platform/word/Formats.h"

#include <com/sun/star/task/XInteractionAbort.hpp>

#include <algorithm>
#include <set>

#include "platform/word/Uno.h"

namespace word {

namespace {

// Takes its argument by value and lowers each byte as unsigned char, since std::tolower on a
// negative char is undefined.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace

bool IsWordFilter(const std::string& filter) {
  static const std::set<std::string> word = {
      "MS Word 97", "MS Word 97 Vorlage", "MS Word 95", "MS Word 95 Vorlage", "MS WinWord 6.0",
      "MS Word 2007 XML", "MS Word 2007 XML Template", "MS Word 2007 XML VBA", "MS Word 2003 XML",
      "Office Open XML Text", "Office Open XML Text Template"};
  return word.count(filter) > 0;
}

bool IsOpenXmlFilter(const std::string& filter) {
  // Example: "MS Word 2007 XML VBA" matches "2007 XML"; "Office Open XML Text" passes the
  // starts-with test (rfind at 0); "MS Word 2003 XML" matches neither.
  return IsWordFilter(filter) && (filter.find("2007 XML") != std::string::npos || filter.rfind("Office Open XML", 0) == 0);
}

const char* SaveFilter(const std::filesystem::path& path) {
  // Lowered first, so ".DOCX" picks the same filter as ".docx"; ".doc" or no extension falls
  // through to "MS Word 97".
  std::string ext = Lower(path.extension().string());
  if (ext == ".docx") return "MS Word 2007 XML";
  if (ext == ".dotx") return "MS Word 2007 XML Template";
  if (ext == ".dot") return "MS Word 97 Vorlage";
  return "MS Word 97";
}

void SAL_CALL AbortingHandler::handle(const Reference<css::task::XInteractionRequest>& request) {
  {
    // The lock covers only the record, since Asked may read asked_ from another thread.
    std::lock_guard lock(mutex_);
    asked_.push_back(ToUtf8(request->getRequest().getValueTypeName()));
  }
  const auto continuations = request->getContinuations();
  // The first Abort offered is selected; with none offered, the request returns unanswered.
  for (const auto& c : continuations) {
    Reference<css::task::XInteractionAbort> abort(c, UNO_QUERY);
    if (abort.is()) {
      abort->select();
      return;
    }
  }
}

bool AbortingHandler::Asked(const char* what) {
  std::lock_guard lock(mutex_);
  // A substring test: any recorded type name containing `what` counts.
  return std::any_of(asked_.begin(), asked_.end(),
                     [&](const std::string& a) { return a.find(what) != std::string::npos; });
}

}  // namespace word
