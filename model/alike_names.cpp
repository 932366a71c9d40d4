// The names a scheme read whole gives up where two of them are alike (see alike_names.h).
#include "model/alike_names.h"

namespace blk {

AlikeNameRenames RenameAlikeStoredNames(Scheme* root, const std::function<void()>& beforeChange) {
  AlikeNameRenames renamed;
  renamed.points = RenameAlikePoints(root, beforeChange);
  renamed.ports = RenameAlikePortsOfTree(root, renamed.points.empty() ? beforeChange : nullptr);
  return renamed;
}

std::u16string AlikeNameRenamesMessage(const AlikeNameRenames& renamed) {
  std::u16string word = AlikePointRenamesMessage(renamed.points);
  const std::u16string portsWord = AlikePortRenamesMessage(renamed.ports);
  if (!word.empty() && !portsWord.empty()) word += u"\n";
  return word + portsWord;
}

}  // namespace blk
