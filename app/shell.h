// The shell's portable helpers: the command-line file name, the help path beside the program and
// the scheme-tree walk that tells which document windows a scheme's replacement affects.
#pragma once
#include <string>

class Scheme;

// The file named on the command line (which arrives without the program name): leading blanks
// and tabs skipped; a quoted name runs to the next quote or the end; an unquoted one to the first
// blank, tab or the end. Empty for no name (blank line, or "").
std::u16string ParseCommandLineFile(const char16_t* commandLine);

// The help file beside the program: the module path cut after its last "\", "/" or "|" (no
// separator: nothing kept) followed by "dalv2023.chm", at most `capacity` - 1 characters.
std::u16string MakeHelpFilePath(const char16_t* modulePath, size_t capacity);

// True when `scheme` is `root` or lies anywhere below it (its parent chain reaches `root`).
bool IsSchemeInSubtree(const Scheme* scheme, const Scheme* root);

// The name part of a path: after its last "/", "\" or "|".
std::u16string FileNamePart(const std::u16string& path);

// True when the path's extension (from its last ".") is ".dalv" in any case.
bool HasSchemeExtension(const std::u16string& path);

// Deletes (each with its Delete) every view point of the tree under `root`, or only those of
// inner schemes; the number deleted.
int DeleteViewPoints(Scheme* root, bool nestedOnly);
