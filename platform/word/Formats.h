#pragma once
// Which of the office's file formats count as Word documents, which one a save
// writes, and the handler that keeps every load silent.
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <cppuhelper/implbase1.hxx>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace word {

namespace css = com::sun::star;

// The formats a Word document may come in; everything else is refused, also when the
// office could open it (RTF, plain text, other word processors' files).
bool IsWordFilter(const std::string& filter);
// Of those, Word 2007 and later's own (.docx, .dotx).
bool IsOpenXmlFilter(const std::string& filter);

// The filter that writes the format a file name asks for; Word 97-2003 for any other.
const char* SaveFilter(const std::filesystem::path& path);

// Answers every question the office asks while loading with Abort, and remembers
// what was asked: no password prompt, no repair offer, no dialog of any kind.
class AbortingHandler : public cppu::WeakImplHelper1<css::task::XInteractionHandler> {
 public:
  void SAL_CALL handle(const css::uno::Reference<css::task::XInteractionRequest>& request) override;
  // Whether a question whose type name holds `what` was asked.
  bool Asked(const char* what);

 private:
  std::mutex mutex_;
  std::vector<std::string> asked_;
};

}  // namespace word
