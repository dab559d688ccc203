#pragma once
// Selecting a document's whole body as one text range, so that a copy takes all of
// it: tables, sections and page breaks at its start and end included.
#include "platform/word/Document.h"

namespace word {

// The office's copy of an opened document, shaped so that a whole-body copy takes it
// as it is: a paragraph of its own before a leading table or section, and after a
// trailing section or a last paragraph that carries a page break. Nothing here is
// ever saved.
void OpenBothEnds(Document& doc);

// Whether the body begins with something a text range can't start in (a table, a
// section): a document of ours shaped so by other means can't be selected whole.
bool BeginsClosed(Document& doc);

// Selects the whole body in the document's view; false when the office refuses.
bool SelectWholeBody(Document& doc);

}  // namespace word
