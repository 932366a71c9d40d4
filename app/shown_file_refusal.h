// The one refusal every writer of a user's file makes: a scheme file a document window shows, in
// this program or in another running one, is that window's, and nothing else writes over it (the
// window would go on showing the old scheme, and its next save would put it back).
#pragma once
#include <windows.h>

#include <string>

class CustomMDIChild;

// The words that refuse a write over the file the path names, as "Сохранить как…" says them;
// empty when no window but `writer` (a window that writes its own file, or null) shows it.
std::u16string ShownFileRefusal(const char16_t* path, const CustomMDIChild* writer = nullptr);

// Says the refusal in an error box owned by `owner` when there is one; true when the write is
// refused.
bool RefuseShownFile(HWND owner, const char16_t* path, const CustomMDIChild* writer = nullptr);
