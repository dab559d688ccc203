/*
 * Keeps key-value text pairs in a vector searched linearly, so each lookup takes time in
 * proportion to the count, and Items gives them in insertion order.
 */
#pragma once
// A dictionary of texts that remembers the order in which keys were first set.
#include <string>
#include <utility>
#include <vector>

#include "platform/framework/Core.h"

class Dictionary {
 public:
  void Value(const std::string& key, const std::string& value) {
    for (auto& kv : items_)
      if (kv.first == key) {
        // Setting a key that exists replaces its value in place and keeps its first position.
        kv.second = value;
        return;
      }
    items_.emplace_back(key, value);
  }
  std::string Value(const std::string& key) const {
    for (const auto& kv : items_)
      if (kv.first == key) return kv.second;
    // A missing key raises instead of giving an empty text, so check HasKey first.
    throw KeyNotFoundException("Key not found: " + key);
  }
  bool HasKey(const std::string& key) const {
    for (const auto& kv : items_)
      if (kv.first == key) return true;
    return false;
  }
  int Count() const { return static_cast<int>(items_.size()); }
  const std::vector<std::pair<std::string, std::string>>& Items() const { return items_; }

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};
