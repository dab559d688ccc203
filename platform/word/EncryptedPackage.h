#pragma once
// Telling an encrypted Word 2007 document by its container, without the office.
#include <filesystem>

namespace word {

// Whether the file is an encrypted Office Open XML package: a compound file (the
// container of Word 97 documents) whose streams include "EncryptionInfo" and
// "EncryptedPackage", whatever the cipher. Such a file is a document behind a
// password, also when the office can't read its kind of encryption.
bool IsEncryptedPackage(const std::filesystem::path& file);

}  // namespace word
