// Names found by their look: which of many names a name looks like (NamesLookAlike), each name's
// compared form made once, so that a paste of thousands of names meets each other name once.
#pragma once
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/typed_characters.h"

template <typename Owner>
class LookAlikeIndex {
 public:
  struct Entry {
    std::u16string name;
    ComparedName compared;
    Owner owner;
  };

  void Add(const char16_t* name, Owner owner) { Add(name, owner, ComparedName(name ? name : u"")); }
  // The same for a name compared already.
  void Add(const char16_t* name, Owner owner, ComparedName compared) {
    std::vector<Entry>& entries = byKey_[compared.Key()];
    entries.push_back(Entry{name ? name : u"", std::move(compared), owner});
  }

  // Takes out the entry of `owner` added under the name compared as `compared`.
  void Remove(const ComparedName& compared, Owner owner) {
    const auto found = byKey_.find(compared.Key());
    if (found == byKey_.end()) return;
    std::vector<Entry>& entries = found->second;
    for (auto e = entries.begin(); e != entries.end(); ++e)
      if (e->owner == owner) {
        entries.erase(e);
        return;
      }
  }

  // The first entry, in the order added, whose name looks like `name` (the same text included) and
  // that `accept` takes; null for none.
  template <typename Accept>
  const Entry* Find(const ComparedName& name, Accept accept) const {
    const auto found = byKey_.find(name.Key());
    if (found == byKey_.end()) return nullptr;
    for (const Entry& e : found->second)
      if (e.compared.LooksLike(name) && accept(e)) return &e;
    return nullptr;
  }

 private:
  std::unordered_map<std::u32string, std::vector<Entry>> byKey_;
};
