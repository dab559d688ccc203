#pragma once
// What in a copied document's body depends on the document around it, made to stand
// on its own before the copy: a copy takes the body and nothing around it.
#include "platform/word/Document.h"

namespace word {

// Embedded objects (charts) that an opened .docx holds only in memory are stored
// where a copy looks for them: the copy put an empty object in each one's place.
// (Other formats' objects are stored already: nothing is asked of them.)
// Returns whether it has any.
bool StoreEmbeddedObjects(Document& doc);

// Fields that show the document's own properties (when it was saved or printed, its
// title, author) keep what they show: in the result they would show the new
// document's (the day of the merge, or nothing). A file name field names the file
// it is in, as the saved file names its own in any case.
// Returns whether it has fields at all.
bool FixPropertyFields(Document& doc);

}  // namespace word
