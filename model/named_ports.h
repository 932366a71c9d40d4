// The names a user gives a block's ports: within one block no two ports may have names nobody tells
// apart (the same text, or alike by their look: "x" and "x" with an invisible character, Latin "V"
// and Cyrillic "V"), since the lists that choose a port by its name, and a script that reads its
// ports by name, would take one for the other. A name typed for a port is checked, and of two
// stored alike one is renamed: the one the block reads under the name keeps it, so that the
// scheme computes what it computed before.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class Scheme;

namespace blk {

class Block;

// The rule of a block class whose ports the user names (a script's ports, the UART blocks' data
// ports, an AVR block's, a macro block's), as a second base of the class. Its ports are compared in
// their order: inputs, then outputs, the ports the block makes itself first of their kind.
class NamedPorts {
 public:
  // Whether the user names the port; a port the block makes itself (a UART block's line) keeps its
  // name, though the ports the user names are compared with it.
  virtual bool IsNamedByUser(bool isInput, int32_t index) const;
  // Whether inputs and outputs are one list of names (a script reads both by name); else each kind
  // is compared within itself, an input standing apart from an output on the block's other side.
  virtual bool InputsMeetOutputs() const { return false; }
  // The block's own rule, before a name meets the other ports: why `name` cannot name a port of
  // the kind, empty when it may. Made once where many names are tried. The base: a name may hold
  // no character that nobody sees.
  using OwnNameRule = std::function<std::u16string(const char16_t* name, bool isInput)>;
  virtual OwnNameRule OwnNameRefusals() const;
  // The word a renamed port whose own name shows nothing is named by ("Вход", "Выход").
  virtual std::u16string UnnamedPortWord(bool isInput) const;
  // Fits the block to its ports' names after they were given, as its dialog does after a rename.
  virtual void FitToPortNamesGiven() {}
  // What the block reads by name, made once where many ports and names are asked about (a
  // script's text read into its words once).
  struct NamesRead {
    // By place (the inputs, then the outputs): whether the block reads the port by its name as it
    // stands (a script its global); of ports alike, one it reads keeps its name. None: no port.
    std::vector<bool> ports;
    // Whether the block reads `name` (a script's text mentions it): a port renamed never takes
    // such a name, which the block would then read as the port. Null: no name.
    std::function<bool(const char16_t* name)> name;
  };
  // The base reads its ports by their places, and no name.
  virtual NamesRead ReadByName() const { return {}; }
  // Makes the block read each pair's second name wherever it read its first, for ports it reads
  // renamed beside others it reads (Latin "x" and Cyrillic "х" both in a script's text); false,
  // nothing changed, where it cannot (no memory).
  using PortRenames = std::vector<std::pair<std::u16string, std::u16string>>;
  virtual bool FollowPortRenames(const PortRenames& /*renames*/) { return true; }

 protected:
  ~NamedPorts() = default;
};

// The block's rule for its port names; null for a block whose ports are its own.
NamedPorts* PortNamingOf(Block* block);
const NamedPorts* PortNamingOf(const Block* block);

// Why `name` cannot name input (isInput) or output `index` of `block` (-1: a port not yet made):
// the block's own rule, then the other ports it meets: the same name (an empty one beside another
// unnamed port), or one that looks like it, named both. Empty when the name may be given; always
// empty for a block without the rule.
std::u16string PortNameRefusal(const Block& block, bool isInput, int32_t index, const char16_t* name);
// A name typed for a port (index as above): the text kept (PlainName: the blanks at either end
// dropped, every other blank a plain space) and, where it cannot be given, why (a character nobody
// sees named, then PortNameRefusal of the text kept). Empty `refusal`: taken.
struct TypedPortName {
  std::u16string name;
  std::u16string refusal;
};
TypedPortName ReadTypedPortName(const Block& block, bool isInput, int32_t index, const char16_t* typed);
// `base` when it may name the port (index as above), else "base_2", "base_3" … the first that may.
std::u16string FreePortName(const Block& block, bool isInput, int32_t index, const std::u16string& base);
// The first of `form` with n = first, first + 1 … ("Вход%d") that may name the port (index as
// above).
std::u16string FirstFreeNumberedPortName(const Block& block, bool isInput, int32_t index, const char16_t* form,
                                         int32_t first);

// A port renamed for a name another port of its block, which keeps its own, holds or looks like.
struct AlikePortRename {
  const Block* block;
  bool isInput;
  int32_t index;
  std::u16string stored;  // its name as it was
  std::u16string given;
  bool alikeIsInput;      // the kept port's kind
  std::u16string alike;   // the kept port's name
  bool followed;          // the block's text reads the port by the name given
};
// The ports of `blocks`, and of every block of their inner schemes, whose names another port of
// the same block holds or looks like (the user names them; "V" twice, "x" beside "x" and the
// object replacement character) take the name as shown numbered ("V_2", "x_2"), or the kind's
// word where it shows nothing or the block refuses it, the first the block takes and does not
// read. Of ports alike, the first keeps its name: the first the block makes itself, else the first
// it reads by name (a script's later "x", which shadows the earlier), else the first; so the
// scheme computes what it did. A port the block reads renamed beside another it reads is followed
// by the block's text. `beforeChange`, when given, is called once before the first name changes.
// The renames in the block's order of ports.
std::vector<AlikePortRename> RenameAlikePorts(const std::vector<Block*>& blocks,
                                              const std::function<void()>& beforeChange = {});
// The same for `block` alone, not the blocks of its inner scheme: a macro block whose inner scheme
// took pasted port blocks, which name the macro block's ports.
std::vector<AlikePortRename> RenameAlikePortsOfBlock(Block& block, const std::function<void()>& beforeChange = {});
// The same for every block of the tree of `root`.
std::vector<AlikePortRename> RenameAlikePortsOfTree(Scheme* root, const std::function<void()>& beforeChange = {});
// The user's word of those renames: each port's name as stored beside the kept one's, the name
// given and the block with its place, and where the block's text follows; empty for none.
std::u16string AlikePortRenamesMessage(const std::vector<AlikePortRename>& renamed);

}  // namespace blk
