#pragma once
// The file a save writes before it is renamed over the target: a save never leaves a
// half-written document where the user's file was.
#include <filesystem>

namespace word {

// A new, empty hidden file in a folder, for a save to write before it is renamed into
// place. Its name is short and owes nothing to the target's, so that it fits beside a
// name of any length; it names this process, so that what a program killed mid-save
// left behind is known as such and removed here. Empty when the folder can't be written.
std::filesystem::path SaveTemporary(const std::filesystem::path& folder);

}  // namespace word
