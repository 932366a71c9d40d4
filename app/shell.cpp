// The shell's portable helpers and the command table.
#include "app/shell.h"

#include <iterator>

#include "app/commands.h"
#include "model/scheme.h"

namespace {

bool IsPathSeparator(char16_t c) { return c == u'\\' || c == u'/' || c == u'|'; }

constexpr char16_t kHelpFileName[] = u"dalv2023.chm";

// The analyses, syntheses and point commands get their handlers with their windows.
constexpr CommandRule kCommandRules[] = {
    {CMD_SAVE, EnableRule::CanSave, true},
    {CMD_SAVE_AS, EnableRule::CanSave, true},
    {CMD_UNDO, EnableRule::CanUndo, true},
    {CMD_REDO, EnableRule::CanRedo, true},
    {CMD_COPY, EnableRule::CanCopy, true},
    {CMD_CUT, EnableRule::CanCut, true},
    {CMD_PASTE, EnableRule::CanPaste, true},
    {CMD_DELETE, EnableRule::CanDelete, true},
    {CMD_PROPERTIES, EnableRule::CanEditProperties, true},
    {CMD_PLACE_BLOCK, EnableRule::SchemeEditor, true},
    {CMD_CUT_LINK, EnableRule::SchemeEditor, true},
    {CMD_DELETE_ALL_POINTS, EnableRule::SchemeEditor, false},
    {CMD_DELETE_NESTED_POINTS, EnableRule::SchemeEditor, false},
    {CMD_FIND_POINT, EnableRule::SchemeEditor, true},
    {CMD_TRANSIENT, EnableRule::HasScheme, false},
    {CMD_TRANSFER_FUNCTION, EnableRule::HasScheme, false},
    {CMD_PHASE_PORTRAIT, EnableRule::HasScheme, false},
    {CMD_HODOGRAPH, EnableRule::HasScheme, false},
    {CMD_POPOV, EnableRule::HasScheme, false},
    {CMD_FREQUENCY_RESPONSE, EnableRule::HasScheme, false},
    {CMD_SIMPLIFY, EnableRule::HasScheme, false},
    {CMD_SYNTHESIZE_CONTROLLER, EnableRule::HasScheme, false},
    {CMD_OPTIMIZATION, EnableRule::HasScheme, false},
    {CMD_GENERATE_CODE, EnableRule::HasScheme, false},
};

}  // namespace

const CommandRule* GetCommandRules(int* count) {
  *count = static_cast<int>(std::size(kCommandRules));
  return kCommandRules;
}

bool IsCommandEnabled(const CommandRule& rule, const ChildCapabilities& c) {
  if (!rule.handled) return false;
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
  }
  return false;
}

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
  for (size_t i = path.size(); i > 0; --i) {
    if (IsPathSeparator(path[i - 1])) {
      cut = i;
      break;
    }
  }
  path.resize(cut);
  path += kHelpFileName;
  if (capacity > 0 && path.size() > capacity - 1) path.resize(capacity - 1);
  return path;
}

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
