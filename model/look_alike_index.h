// Names found by their look: which of many names a name looks like (NamesLookAlike), each name's
// compared form made once, so that a paste of thousands of names meets each other name once.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "model/typed_characters.h"

template <typename Owner>
class LookAlikeIndex {
 public:
  struct Entry {
    std::u16string name;
    ComparedName compared;
    Owner owner;
    uint64_t order;  // of the adds: the first added is found first
  };

  // With `cases`, names are compared as that reader compares them (LetterCases).
  explicit LookAlikeIndex(const LetterCases* cases = nullptr) : cases_(cases) {}

  // `name` as this index compares names.
  ComparedName Compared(const char16_t* name) const { return ComparedName(name ? name : u"", cases_); }

  void Add(const char16_t* name, Owner owner) { Add(name, owner, Compared(name)); }
  // The same for a name compared already.
  void Add(const char16_t* name, Owner owner, ComparedName compared) {
    const size_t hash = compared.Hash();
    byHash_.emplace(hash, Entry{name ? name : u"", std::move(compared), owner, added_++});
  }

  // Takes out the entry of `owner` added under the name compared as `compared`.
  void Remove(const ComparedName& compared, Owner owner) {
    const auto range = byHash_.equal_range(compared.Hash());
    for (auto e = range.first; e != range.second; ++e)
      if (e->second.owner == owner) {
        byHash_.erase(e);
        return;
      }
  }

  // Every entry whose name looks like `name` (the same text included), in no set order.
  template <typename Visit>
  void ForEach(const ComparedName& name, Visit visit) const {
    const auto range = byHash_.equal_range(name.Hash());
    for (auto e = range.first; e != range.second; ++e)
      if (e->second.compared.LooksLike(name)) visit(e->second);
  }

  // The first entry, in the order added, whose name looks like `name` (the same text included) and
  // that `accept` takes; null for none.
  template <typename Accept>
  const Entry* Find(const ComparedName& name, Accept accept) const {
    const Entry* first = nullptr;
    const auto range = byHash_.equal_range(name.Hash());
    for (auto e = range.first; e != range.second; ++e)
      if ((!first || e->second.order < first->order) && e->second.compared.LooksLike(name) && accept(e->second))
        first = &e->second;
    return first;
  }

 private:
  const LetterCases* cases_;
  // One node a name: a multimap by the compared form's hash keeps the key inside the node.
  std::unordered_multimap<size_t, Entry> byHash_;
  uint64_t added_ = 0;
};
