// The only place where the system's UTF-16 text (char16_t) meets the Windows API's wchar_t.
#pragma once
#ifdef _WIN32
static_assert(sizeof(wchar_t) == 2, "Windows wchar_t is one UTF-16 unit");

inline const wchar_t* AsWide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
inline wchar_t* AsWide(char16_t* text) { return reinterpret_cast<wchar_t*>(text); }
inline const char16_t* AsU16(const wchar_t* text) { return reinterpret_cast<const char16_t*>(text); }
inline char16_t* AsU16(wchar_t* text) { return reinterpret_cast<char16_t*>(text); }
#endif
