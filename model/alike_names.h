// The names a scheme read whole gives up where two of them are alike: one renaming for every reader
// of a stored scheme (the program's open, the engine library, dalvrun), so that all of them read the
// file to the same names and the same numbers.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "model/named_ports.h"
#include "model/point_names.h"

class Scheme;

namespace blk {

struct AlikeNameRenames {
  std::vector<AlikePointRename> points;
  std::vector<AlikePortRename> ports;
  bool Empty() const { return points.empty() && ports.empty(); }
};

// The view points, then the ports, of the tree of `root` renamed where they are alike
// (RenameAlikePoints, RenameAlikePortsOfTree). `beforeChange`, when given, is called once before the
// first name changes.
AlikeNameRenames RenameAlikeStoredNames(Scheme* root, const std::function<void()>& beforeChange = {});
// The user's word of those renames: the points' word, then the ports', each on a line of its own;
// empty for none.
std::u16string AlikeNameRenamesMessage(const AlikeNameRenames& renamed);

}  // namespace blk
