/*
 * Each accessor made by the macro below owns a function-local static cache and passes it to Load.
 * Load returns the cached picture if there is one; otherwise it reads the named file from the
 * Resources folder, found two folders up from the executable. Load records the address of every
 * cache it is given, so ResetPictureCachesForTesting can clear them all through those addresses. A
 * failed load leaves the cache null, so the next call tries again.
 */
#include "shell/Pictures.h"

#include <algorithm>
#include <vector>

#include "platform/framework/FolderItem.h"

namespace {

// A function-local static, so the registry is built on first use, before any accessor's cache is
// recorded.
std::vector<Ref<Picture>*>& Caches() {
  static std::vector<Ref<Picture>*> caches;
  return caches;
}

// The bundle's Resources folder: "Resources" in the parent of the executable's folder.
Ref<FolderItem> ResourcesFolder() {
  auto exe = ExecutableFile();
  if (!exe) return nullptr;
  auto bin = exe->Parent();
  if (!bin) return nullptr;
  auto contents = bin->Parent();
  if (!contents) return nullptr;
  return contents->Child("Resources");
}

Ref<Picture> Load(Ref<Picture>& cache, const char* fileName, bool whiteTransparent = false) {
  if (cache) return cache;
  // A null cache comes back here on every call after a failed load; the find keeps one entry per
  // cache however often that happens.
  if (Caches().empty() || std::find(Caches().begin(), Caches().end(), &cache) == Caches().end())
    Caches().push_back(&cache);
  auto resources = ResourcesFolder();
  // Without a Resources folder the cache stays null but stays registered.
  if (!resources) return cache;
  auto file = resources->Child(fileName);
  cache = file ? file->OpenAsPicture() : nullptr;
  // Only the checked accessor passes true.
  if (whiteTransparent && cache) cache->Transparent(1);
  return cache;
}

}  // namespace

#define FOLIARY_PICTURE(accessor, file, ...) \
  Ref<Picture> accessor() {                  \
    static Ref<Picture> cache;               \
    return Load(cache, file, ##__VA_ARGS__); \
  }

FOLIARY_PICTURE(abouticon, "abouticon.png")
FOLIARY_PICTURE(abouticonmask, "abouticonmask.png")
FOLIARY_PICTURE(Delete, "Delete.png")
FOLIARY_PICTURE(DeleteAll, "DeleteAll.png")
FOLIARY_PICTURE(Open, "Open.png")
FOLIARY_PICTURE(checked, "checked.png", true)
FOLIARY_PICTURE(Landscape, "Landscape.png")
FOLIARY_PICTURE(LibrarySelection, "LibrarySelection.tif")
FOLIARY_PICTURE(LibrarySelectionGray, "LibrarySelectionGray.tif")
FOLIARY_PICTURE(Up, "Up.png")
FOLIARY_PICTURE(Down, "Down.png")
FOLIARY_PICTURE(Save, "Save.png")
FOLIARY_PICTURE(Settings, "Settings.png")
FOLIARY_PICTURE(Insert, "Insert.png")

void ResetPictureCachesForTesting() {
  // Only the cached pictures are cleared, not the statics themselves, so the next call to each
  // accessor loads its file again.
  for (auto* cache : Caches()) *cache = nullptr;
}
