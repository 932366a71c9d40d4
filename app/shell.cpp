// The shell's portable helpers and the command table.
#include "app/shell.h"

#include <algorithm>
#include <iterator>

#include "app/commands.h"
#include "model/array.h"
#include "model/points.h"
#include "model/scheme.h"

namespace {

// Two constant tables drive the commands: one lists the ids the main window carries out, the other
// ties ids to the capability a child window must have. An id must pass the first before its rule
// in the second counts. The other functions share no state: they cut names out of a command line
// or a path, follow schemes up their parent chain and delete view points.
bool IsPathSeparator(char16_t c) { return c == u'\\' || c == u'/' || c == u'|'; }

constexpr char16_t kHelpFileName[] = u"dalv2023.chm";

// The commands the main window carries out; a command missing here stays disabled wherever it
// shows (ribbon, quick-access bar, application menu).
constexpr int32_t kHandledCommands[] = {
    CMD_NEW, CMD_OPEN, CMD_SAVE, CMD_SAVE_AS, CMD_UNDO, CMD_REDO, CMD_COPY, CMD_CUT, CMD_PASTE, CMD_DELETE,
    CMD_PROPERTIES, CMD_CUT_LINK, CMD_PLACE_BLOCK, CMD_FIND_POINT, CMD_DELETE_ALL_POINTS,
    CMD_DELETE_NESTED_POINTS, CMD_TRANSIENT, CMD_PHASE_PORTRAIT, CMD_EDIT_VARIABLE, CMD_VARIABLE_REFERENCES, CMD_HELP, CMD_ABOUT,
    CMD_WINDOW_LIST, CMD_CLOSE_PROGRAM,
    CMD_GENERATE_CODE,
    CMD_OPTIMIZATION,
    CMD_FREQUENCY_RESPONSE, CMD_POPOV, CMD_HODOGRAPH, CMD_SIMPLIFY, CMD_SYNTHESIZE_CONTROLLER, CMD_TRANSFER_FUNCTION,
    CMD_SYNTHESIZE_STRUCTURE,
};

// Each row pairs an id with one condition. A row alone enables nothing, since the id must also
// count as handled; CMD_SYNTHESIZE_STRUCTURE is the one row that needs no capability of the child.
constexpr CommandRule kCommandRules[] = {
    {CMD_SAVE, EnableRule::CanSave},
    {CMD_SAVE_AS, EnableRule::CanSave},
    {CMD_UNDO, EnableRule::CanUndo},
    {CMD_REDO, EnableRule::CanRedo},
    {CMD_COPY, EnableRule::CanCopy},
    {CMD_CUT, EnableRule::CanCut},
    {CMD_PASTE, EnableRule::CanPaste},
    {CMD_DELETE, EnableRule::CanDelete},
    {CMD_PROPERTIES, EnableRule::CanEditProperties},
    {CMD_PLACE_BLOCK, EnableRule::SchemeEditor},
    {CMD_CUT_LINK, EnableRule::SchemeEditor},
    {CMD_DELETE_ALL_POINTS, EnableRule::SchemeEditor},
    {CMD_DELETE_NESTED_POINTS, EnableRule::SchemeEditor},
    {CMD_FIND_POINT, EnableRule::SchemeEditor},
    {CMD_TRANSIENT, EnableRule::HasScheme},
    {CMD_TRANSFER_FUNCTION, EnableRule::HasScheme},
    {CMD_PHASE_PORTRAIT, EnableRule::HasScheme},
    {CMD_HODOGRAPH, EnableRule::HasScheme},
    {CMD_POPOV, EnableRule::HasScheme},
    {CMD_FREQUENCY_RESPONSE, EnableRule::HasScheme},
    {CMD_SIMPLIFY, EnableRule::HasScheme},
    {CMD_SYNTHESIZE_CONTROLLER, EnableRule::HasScheme},
    {CMD_SYNTHESIZE_STRUCTURE, EnableRule::Always},
    {CMD_OPTIMIZATION, EnableRule::HasScheme},
    {CMD_GENERATE_CODE, EnableRule::HasScheme},
};

}  // namespace

// The table is constant and lives as long as the program, so the caller frees nothing; `count`
// must not be null.
const CommandRule* GetCommandRules(int* count) {
  *count = static_cast<int>(std::size(kCommandRules));
  return kCommandRules;
}

bool IsCommandHandled(int32_t id) {
  // Recent files take a run of kRecentFileLimit consecutive ids, its end excluded, so they pass by
  // range and need no entry in the list.
  if (id >= CMD_RECENT_FILE_FIRST && id < CMD_RECENT_FILE_FIRST + kRecentFileLimit) return true;
  return std::find(std::begin(kHandledCommands), std::end(kHandledCommands), id) != std::end(kHandledCommands);
}

bool IsCommandEnabled(const CommandRule& rule, const ChildCapabilities& c) {
  if (!IsCommandHandled(rule.id)) return false;
  switch (rule.rule) {
    case EnableRule::CanSave: return c.canSave;
    case EnableRule::CanUndo: return c.canUndo;
    case EnableRule::CanRedo: return c.canRedo;
    case EnableRule::CanCopy: return c.canCopy;
    case EnableRule::CanCut: return c.canCut;
    case EnableRule::CanPaste: return c.canPaste;
    case EnableRule::CanDelete: return c.canDelete;
    case EnableRule::CanEditProperties: return c.canEditProperties;
    case EnableRule::SchemeEditor: return c.isSchemeEditor;
    case EnableRule::HasScheme: return c.hasScheme;
    case EnableRule::Always: return true;
  }
  // Reached only by a rule value without a case above: such a command stays disabled.
  return false;
}

// Null gives an empty name. For `  "a b.dalv" x` the result is `a b.dalv`; whatever follows the
// name is ignored.
std::u16string ParseCommandLineFile(const char16_t* commandLine) {
  if (!commandLine) return {};
  const char16_t* p = commandLine;
  while (*p == u' ' || *p == u'\t') ++p;
  const char16_t* start = p;
  if (*p == u'"') {
    start = ++p;
    while (*p && *p != u'"') ++p;
  } else {
    while (*p && *p != u' ' && *p != u'\t') ++p;
  }
  return std::u16string(start, p);
}

std::u16string MakeHelpFilePath(const char16_t* modulePath, size_t capacity) {
  std::u16string path = modulePath ? modulePath : u"";
  size_t cut = 0;
  // `i` is one past the character tested, so the unsigned count stops at 0 without wrapping. For
  // `C:\dalv\a.exe` the cut is 8, which keeps the separator.
  for (size_t i = path.size(); i > 0; --i) {
    if (IsPathSeparator(path[i - 1])) {
      cut = i;
      break;
    }
  }
  path.resize(cut);
  path += kHelpFileName;
  // One place is left for a terminator; a capacity of 0 means no limit here.
  if (capacity > 0 && path.size() > capacity - 1) path.resize(capacity - 1);
  return path;
}

// A null `scheme` gives false, even when `root` is null too.
bool IsSchemeInSubtree(const Scheme* scheme, const Scheme* root) {
  for (; scheme; scheme = scheme->parent)
    if (scheme == root) return true;
  return false;
}

std::u16string FileNamePart(const std::u16string& path) {
  for (size_t i = path.size(); i > 0; --i)
    if (IsPathSeparator(path[i - 1])) return path.substr(i);
  return path;
}

bool HasSchemeExtension(const std::u16string& path) {
  static const char16_t kExtension[] = u".dalv";
  size_t dot = path.rfind(u'.');
  // Exactly five characters must remain from the last dot, so `a.dalv.bak` fails, and the loop
  // below cannot read past the path's end.
  if (dot == std::u16string::npos || path.size() - dot != sizeof(kExtension) / sizeof(char16_t) - 1) return false;
  for (size_t i = 0; kExtension[i]; ++i) {
    char16_t c = path[dot + i];
    // Only Latin capitals are folded, which is enough for this extension and independent of the
    // locale.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kExtension[i]) return false;
  }
  return true;
}

int DeleteViewPoints(Scheme* root, bool nestedOnly) {
  // The points are gathered before the first is deleted, so the deletions do not run during the
  // walk of the tree.
  ArrayOf<blk::Point*> points;
  root->CollectPoints(points);
  int deleted = 0;
  for (int64_t i = 0; i < points.count; ++i) {
    blk::Point* p = points.items[i];
    // Nested means that the point's scheme has a parent, whichever scheme `root` is.
    if (nestedOnly && !p->scheme->parent) continue;
    p->Delete();
    ++deleted;
  }
  return deleted;
}
