/*
 * Reads the compound file's header, the allocation-table sectors it lists and the directory chain
 * they describe, looking for two stream names; a short read, wrong signature or unknown sector
 * size gives false.
 */
#include "platform/word/EncryptedPackage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace word {
namespace {

uint32_t Le32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

uint16_t Le16(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

}  // namespace

bool IsEncryptedPackage(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char header[512];
  if (!in.read(header, sizeof header) || std::memcmp(header, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
    return false;
  // The sector size is a power of two; only 512 and 4096 bytes are accepted.
  const unsigned shift = Le16(header + 0x1E);
  if (shift != 9 && shift != 12) return false;
  const size_t sectorSize = size_t{1} << shift;
  auto readSector = [&](uint32_t sector, std::string& out) {
    out.assign(sectorSize, '\0');
    in.clear();
    // The header fills the first sector-sized block, so sector n starts at (n + 1) << shift: with
    // 512-byte sectors, sector 3 is at 2048. clear() lets a seek follow a failed read.
    in.seekg(static_cast<std::streamoff>((uint64_t{sector} + 1) << shift));
    return static_cast<bool>(in.read(out.data(), static_cast<std::streamsize>(sectorSize)));
  };
  // The allocation table, as far as the header lists it: enough to follow the
  // directory, which a writer puts early.
  std::vector<uint32_t> fat;
  std::string sector;
  const uint32_t fatSectors = std::min<uint32_t>(Le32(header + 0x2C), 109);
  for (uint32_t i = 0; i < fatSectors; ++i) {
    if (!readSector(Le32(header + 0x4C + 4 * i), sector)) return false;
    for (size_t at = 0; at < sectorSize; at += 4) fat.push_back(Le32(sector.data() + at));
  }
  bool info = false, package = false;
  uint32_t next = Le32(header + 0x30);
  // visited bounds the walk so a looping chain ends; an index past the table ends it too.
  for (size_t visited = 0; next < fat.size() && visited < fat.size() && !(info && package); ++visited) {
    if (!readSector(next, sector)) return false;
    for (size_t at = 0; at + 128 <= sectorSize; at += 128) {
      const char* entry = sector.data() + at;
      const uint16_t bytes = Le16(entry + 0x40);
      if (entry[0x42] != 2 || bytes < 2 || bytes > 64) continue;  // streams only
      std::string name;
      // The name is UTF-16 whose length counts its terminator; i + 2 < bytes drops it, and
      // characters outside ASCII become '?'.
      for (size_t i = 0; i + 2 < bytes; i += 2) name += Le16(entry + i) < 0x80 ? entry[i] : '?';
      info = info || name == "EncryptionInfo";
      package = package || name == "EncryptedPackage";
    }
    next = fat[next];
  }
  return info && package;
}

}  // namespace word
