// Test helpers: a second name for a file, as a symbolic link or a hard link, made from a test.
#pragma once
#include <string>

// `link` becomes a symbolic link to `target` (under Wine, which cannot make one itself, through the
// Linux side). False when no link could be made.
bool MakeSymbolicLink(const std::u16string& link, const std::u16string& target);
// `link` becomes another name of the file `target`. False when it could not be made.
bool MakeHardLink(const std::u16string& link, const std::u16string& target);
// Deletes the symbolic link itself (while the file it leads to exists), never that file.
bool DeleteSymbolicLink(const std::u16string& link);
