// The names a user gives a block's ports (see named_ports.h).
#include "model/named_ports.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "model/block.h"
#include "model/format.h"
#include "model/look_alike_index.h"
#include "model/scheme.h"
#include "model/scheme_load_report.h"
#include "model/typed_characters.h"

namespace blk {

namespace {

// A port renamed for being alike takes its name and the first free number from this one on: the
// later "V" is "V_2", as a pasted view point's copy is.
constexpr int kFirstCopyNumber = 2;
// Renames that the message lists one by one; it counts the rest.
constexpr size_t kRenamesListed = 10;

constexpr char16_t kUnseenCharacter[] = u"Название %s не может содержать невидимый символ %s!";
constexpr char16_t kLikeInput[] = u"Название %s похоже на название входа %s!";
constexpr char16_t kLikeOutput[] = u"Название %s похоже на название выхода %s!";
constexpr char16_t kAlikeRenamed[] =
    u"Названия входов и выходов блоков, которые не отличить от других входов и выходов того же блока, заменены: %s!";

const char16_t* PortName(const Block& block, bool isInput, int32_t index) {
  const char16_t* name = isInput ? block.inputs[index]->name : block.outputs[index]->name;
  return name ? name : u"";
}

// The names of one block's ports where they meet, each compared form made once. A port is known by
// its place in the block's order: its inputs, then its outputs.
class BlockPortNames {
 public:
  // With `withNames`, every port of the block under its name; else none yet.
  BlockPortNames(const Block& block, const NamedPorts& rule, bool withNames)
      : block_(block), shared_(rule.InputsMeetOutputs()) {
    if (!withNames) return;
    for (int32_t place = 0; place < PortCount(); ++place) Add(place, Compared(NameAt(place)));
  }

  int32_t PortCount() const { return block_.InputCount() + block_.OutputCount(); }
  bool IsInput(int32_t place) const { return place < block_.InputCount(); }
  int32_t IndexOf(int32_t place) const { return IsInput(place) ? place : place - block_.InputCount(); }
  int32_t PlaceOf(bool isInput, int32_t index) const { return isInput ? index : block_.InputCount() + index; }
  const char16_t* NameAt(int32_t place) const { return PortName(block_, IsInput(place), IndexOf(place)); }
  ComparedName Compared(const char16_t* name) const { return inputs_.Compared(name); }

  void Add(int32_t place, ComparedName compared) {
    IndexFor(IsInput(place)).Add(NameAt(place), place, std::move(compared));
  }

  // The earliest port, other than the one at `except`, that a port of kind `isInput` named `name`
  // (compared as `compared`) meets with the same name, or else with a name it looks like; null for
  // none.
  const LookAlikeIndex<int32_t>::Entry* Taking(bool isInput, const ComparedName& compared, const char16_t* name,
                                               int32_t except) const {
    const std::u16string text = name ? name : u"";
    const LookAlikeIndex<int32_t>::Entry* held = nullptr;
    const LookAlikeIndex<int32_t>::Entry* alike = nullptr;
    IndexFor(isInput).ForEach(compared, [&](const LookAlikeIndex<int32_t>::Entry& e) {
      if (e.owner == except) return;
      auto& first = e.name == text ? held : alike;
      if (!first || e.owner < first->owner) first = &e;
    });
    return held ? held : alike;
  }

 private:
  const LookAlikeIndex<int32_t>& IndexFor(bool isInput) const { return shared_ || isInput ? inputs_ : outputs_; }
  LookAlikeIndex<int32_t>& IndexFor(bool isInput) { return shared_ || isInput ? inputs_ : outputs_; }

  const Block& block_;
  bool shared_;
  LookAlikeIndex<int32_t> inputs_;   // every port where inputs meet outputs
  LookAlikeIndex<int32_t> outputs_;
};

// The first name from `base` on ("V", then "V_2", "V_3" …) that the block's own rule takes, the
// block does not read (`read`, NamesRead::name), and no port other than the one at `except` holds
// or looks like; with
// `baseTaken` (a port's own name beside another alike), the numbered ones alone. The numbers tried
// for each base are counted in `nextNumber`, so that many ports of one name cost one try each. A
// base the rule refuses numbered gives way to the kind's word.
std::u16string GiveFreeName(const BlockPortNames& names, const NamedPorts& rule, const NamedPorts::OwnNameRule& own,
                            const std::function<bool(const char16_t*)>& read, bool isInput, int32_t except,
                            std::u16string base, bool baseTaken, std::unordered_map<std::u16string, int>& nextNumber) {
  const auto numbered = [](const std::u16string& b, int n) { return FormatString(u"%s_%d", b.c_str(), n); };
  if (base.empty() || !own(numbered(base, kFirstCopyNumber).c_str(), isInput).empty()) {
    base = rule.UnnamedPortWord(isInput);
    baseTaken = false;
  }
  const auto free = [&](const std::u16string& name) {
    return own(name.c_str(), isInput).empty() && !(read && read(name.c_str())) &&
           !names.Taking(isInput, names.Compared(name.c_str()), name.c_str(), except);
  };
  if (!baseTaken && free(base)) return base;
  int& number = nextNumber.emplace(base, kFirstCopyNumber).first->second;
  std::u16string given;
  do {
    given = numbered(base, number++);
  } while (!free(given));
  return given;
}

// Whether the block reads the port at `place` by its name (NamesRead::ports).
bool ReadsPort(const NamedPorts::NamesRead& read, int32_t place) {
  return static_cast<size_t>(place) < read.ports.size() && read.ports[static_cast<size_t>(place)];
}

// The order in which the block's ports claim their names, by their places: the ports the block
// makes itself, then those it reads by name, then the others, each in the block's order. What it
// reads is told before any port is renamed: a rename may end the shadowing that left a port unread.
std::vector<int32_t> ClaimOrder(const BlockPortNames& names, const NamedPorts& rule, const NamedPorts::NamesRead& read) {
  std::vector<int32_t> own, reads, others;
  for (int32_t place = 0; place < names.PortCount(); ++place) {
    if (!rule.IsNamedByUser(names.IsInput(place), names.IndexOf(place))) {
      own.push_back(place);
    } else if (ReadsPort(read, place)) {
      reads.push_back(place);
    } else {
      others.push_back(place);
    }
  }
  own.insert(own.end(), reads.begin(), reads.end());
  own.insert(own.end(), others.begin(), others.end());
  return own;
}

// Gives the port at `place` of `block` the name `name`.
void SetPortName(Block& block, const BlockPortNames& names, int32_t place, const char16_t* name) {
  if (names.IsInput(place)) {
    block.inputs[static_cast<size_t>(names.IndexOf(place))]->SetName(name);
  } else {
    block.outputs[static_cast<size_t>(names.IndexOf(place))]->SetName(name);
  }
}

// Renames the block's ports alike a port of it that claimed its name first, adding each rename to
// `renamed` in the block's order of ports. The block's text follows the ports it reads, all in one
// go; where it cannot, those keep their names.
void RenameAlikePortsOf(Block& block, std::vector<AlikePortRename>& renamed, const std::function<void()>& before) {
  NamedPorts* rule = PortNamingOf(&block);
  if (!rule) return;
  // `all` holds every port under its name now (and a renamed one under its stored name too, which
  // a kept port holds or looks like anyway), `met` the ports that claimed before the one looked at:
  // a port meets a kept one alike in `met` at once, and a name given is free in `all`.
  BlockPortNames all(block, *rule, true), met(block, *rule, false);
  const NamedPorts::OwnNameRule own = rule->OwnNameRefusals();
  const NamedPorts::NamesRead read = rule->ReadByName();
  std::unordered_map<std::u16string, int> nextNumber;  // by a base, the next number to try
  std::vector<std::pair<int32_t, AlikePortRename>> ofBlock;  // by place
  NamedPorts::PortRenames textFollows;  // the renames of ports the block reads
  for (const int32_t place : ClaimOrder(all, *rule, read)) {
    const bool isInput = all.IsInput(place);
    ComparedName compared = all.Compared(all.NameAt(place));
    const auto* kept = met.Taking(isInput, compared, all.NameAt(place), place);
    if (kept && rule->IsNamedByUser(isInput, all.IndexOf(place))) {
      if (renamed.empty() && ofBlock.empty() && before) before();
      char32_t unseen = 0;
      const std::u16string stored = all.NameAt(place);
      // The name as shown looks like the kept one's: only its numbered forms can be free.
      const std::u16string given = GiveFreeName(all, *rule, own, read.name, isInput, place,
                                                PlainName(stored.c_str(), unseen), true, nextNumber);
      const bool followed = ReadsPort(read, place);
      if (followed) textFollows.push_back({stored, given});
      SetPortName(block, all, place, given.c_str());
      compared = all.Compared(given.c_str());
      all.Add(place, compared);
      ofBlock.push_back({place, {&block, isInput, all.IndexOf(place), stored, given, all.IsInput(kept->owner),
                                 kept->name, followed}});
    }
    met.Add(place, std::move(compared));
  }
  if (ofBlock.empty()) return;
  if (!textFollows.empty() && !rule->FollowPortRenames(textFollows)) {
    // Ports left alike are better than a text that reads another port than it did.
    for (auto& r : ofBlock)
      if (r.second.followed) SetPortName(block, all, r.first, r.second.stored.c_str());
    ofBlock.erase(std::remove_if(ofBlock.begin(), ofBlock.end(), [](const auto& r) { return r.second.followed; }),
                  ofBlock.end());
  }
  std::sort(ofBlock.begin(), ofBlock.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& r : ofBlock) renamed.push_back(std::move(r.second));
  rule->FitToPortNamesGiven();
}

void RenameAlikePortsOfScheme(Scheme* scheme, std::vector<AlikePortRename>& renamed,
                              const std::function<void()>& before);

void RenameAlikePortsWithin(Block& block, std::vector<AlikePortRename>& renamed, const std::function<void()>& before) {
  RenameAlikePortsOf(block, renamed, before);
  if (Scheme* inner = block.GetInnerScheme()) RenameAlikePortsOfScheme(inner, renamed, before);
}

void RenameAlikePortsOfScheme(Scheme* scheme, std::vector<AlikePortRename>& renamed,
                              const std::function<void()>& before) {
  for (Block* b = scheme ? scheme->firstBlock : nullptr; b; b = b->next) RenameAlikePortsWithin(*b, renamed, before);
}

}  // namespace

bool NamedPorts::IsNamedByUser(bool, int32_t) const { return true; }

NamedPorts::OwnNameRule NamedPorts::OwnNameRefusals() const {
  return [](const char16_t* name, bool isInput) -> std::u16string {
    char32_t unseen = 0;
    PlainName(name, unseen);
    if (!unseen) return u"";
    return FormatString(kUnseenCharacter, isInput ? u"входа" : u"выхода", ShownCharacter(unseen).c_str());
  };
}

std::u16string NamedPorts::UnnamedPortWord(bool isInput) const { return isInput ? u"Вход" : u"Выход"; }

NamedPorts* PortNamingOf(Block* block) { return dynamic_cast<NamedPorts*>(block); }
const NamedPorts* PortNamingOf(const Block* block) { return dynamic_cast<const NamedPorts*>(block); }

std::u16string PortNameRefusal(const Block& block, bool isInput, int32_t index, const char16_t* name) {
  const NamedPorts* rule = PortNamingOf(&block);
  if (!rule) return u"";
  std::u16string refusal = rule->OwnNameRefusals()(name, isInput);
  if (!refusal.empty()) return refusal;
  const BlockPortNames names(block, *rule, true);
  const int32_t except = index >= 0 ? names.PlaceOf(isInput, index) : -1;
  const auto* other = names.Taking(isInput, names.Compared(name), name, except);
  if (!other) return u"";
  const bool otherIsInput = names.IsInput(other->owner);
  const std::u16string text = name ? name : u"";
  if (other->name != text)
    return LookAlikeRefusal(otherIsInput ? kLikeInput : kLikeOutput, text.c_str(), other->name.c_str());
  const char16_t* kind = otherIsInput ? u"Вход" : u"Выход";
  if (text.empty()) return FormatString(u"%s без названия уже существует!", kind);
  return FormatString(u"%s с названием %s уже существует!", kind, NameWithAlphabets(text.c_str()).c_str());
}

TypedPortName ReadTypedPortName(const Block& block, bool isInput, int32_t index, const char16_t* typed) {
  TypedPortName read;
  const NamedPorts* rule = PortNamingOf(&block);
  read.refusal = rule ? rule->OwnNameRefusals()(typed, isInput) : u"";
  if (!read.refusal.empty()) return read;
  char32_t unseen = 0;
  read.name = PlainName(typed, unseen);
  read.refusal = PortNameRefusal(block, isInput, index, read.name.c_str());
  return read;
}

std::u16string FreePortName(const Block& block, bool isInput, int32_t index, const std::u16string& base) {
  const NamedPorts* rule = PortNamingOf(&block);
  if (!rule) return base;
  const BlockPortNames names(block, *rule, true);
  std::unordered_map<std::u16string, int> nextNumber;
  return GiveFreeName(names, *rule, rule->OwnNameRefusals(), rule->ReadByName().name, isInput,
                      index >= 0 ? names.PlaceOf(isInput, index) : -1, base, false, nextNumber);
}

std::u16string FirstFreeNumberedPortName(const Block& block, bool isInput, int32_t index, const char16_t* form,
                                         int32_t first) {
  for (int32_t n = first;; ++n) {
    std::u16string name = FormatString(form, n);
    if (PortNameRefusal(block, isInput, index, name.c_str()).empty()) return name;
  }
}

std::vector<AlikePortRename> RenameAlikePorts(const std::vector<Block*>& blocks,
                                              const std::function<void()>& beforeChange) {
  std::vector<AlikePortRename> renamed;
  for (Block* b : blocks) RenameAlikePortsWithin(*b, renamed, beforeChange);
  return renamed;
}

std::vector<AlikePortRename> RenameAlikePortsOfBlock(Block& block, const std::function<void()>& beforeChange) {
  std::vector<AlikePortRename> renamed;
  RenameAlikePortsOf(block, renamed, beforeChange);
  return renamed;
}

std::vector<AlikePortRename> RenameAlikePortsOfTree(Scheme* root, const std::function<void()>& beforeChange) {
  std::vector<AlikePortRename> renamed;
  RenameAlikePortsOfScheme(root, renamed, beforeChange);
  return renamed;
}

std::u16string AlikePortRenamesMessage(const std::vector<AlikePortRename>& renamed) {
  if (renamed.empty()) return {};
  const std::u16string list = ListedItems(renamed.size(), kRenamesListed, [&](size_t i) {
    const AlikePortRename& r = renamed[i];
    return FormatString(u"%s %s рядом с %s %s на \"%s\" в блоке %s%s", r.isInput ? u"вход" : u"выход",
                        NameWithAlphabets(r.stored.c_str()).c_str(), r.alikeIsInput ? u"входом" : u"выходом",
                        NameWithAlphabets(r.alike.c_str()).c_str(), r.given.c_str(),
                        BlockPlaceWords(PlaceOfBlock(*r.block), u"схемы").c_str(),
                        r.followed ? u" и в его тексте" : u"");
  });
  return FormatString(kAlikeRenamed, list.c_str());
}

}  // namespace blk
