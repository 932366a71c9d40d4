/* DalvLib, the simulation engine as a library: load a ".dalv" scheme, reset it with a step, tick
   it, read and force view points, read and write scheme variables. Usable from C and C++.
   A ".dalv" file is executable content (it may name plug-in DLLs, scripts and firmware): load
   only schemes you trust. Call the library from one thread. */
#ifndef DALVLIB_H
#define DALVLIB_H

#include <stddef.h>

#ifdef _WIN32
#include <wchar.h>
/* W text: zero-terminated UTF-16. */
typedef wchar_t DalvWChar;
#define DALVLIB_CALL __cdecl
#else
#ifndef __cplusplus
#include <uchar.h>
#endif
typedef char16_t DalvWChar;
#define DALVLIB_CALL
#endif

#ifdef __cplusplus
extern "C" {
typedef bool DalvBool; /* one byte: 0 false, 1 true */
#else
typedef _Bool DalvBool;
#endif

/* Opaque handles. A scheme belongs to the host until FreeDalvScheme; a point is borrowed from its
   scheme and stays valid until the scheme is freed. */
typedef struct DalvScheme DalvScheme;
typedef struct DalvPoint DalvPoint;

/* Loading: null on failure, with one line on the standard error stream (A text is Windows-1251). */
DalvScheme* DALVLIB_CALL LoadDalvSchemeW(const DalvWChar* path);
DalvScheme* DALVLIB_CALL LoadDalvSchemeA(const char* path);
/* Reads `size` bytes at `data` in place; the caller keeps the bytes and may free them on return. */
DalvScheme* DALVLIB_CALL LoadDalvSchemeFromMemory(const void* data, size_t size);
void DALVLIB_CALL FreeDalvScheme(DalvScheme* scheme);

/* Checks the parameters and prepares a run with step dt; false when a block refuses. */
DalvBool DALVLIB_CALL ResetDalvScheme(DalvScheme* scheme, double dt);
/* One step of every block; does nothing until a reset has succeeded. */
void DALVLIB_CALL TickDalvScheme(DalvScheme* scheme, double dt);
/* The largest sound step, at most 0.1. */
double DALVLIB_CALL GetDalvMaxDT(DalvScheme* scheme);

/* View points by exact name: the scheme's own first, then inner schemes depth first. */
DalvPoint* DALVLIB_CALL GetDalvPointW(DalvScheme* scheme, const DalvWChar* name);
DalvPoint* DALVLIB_CALL GetDalvPointA(DalvScheme* scheme, const char* name);
double DALVLIB_CALL GetDalvPointValue(DalvPoint* point);
/* Forces the signal the point sees (and every other reader of it) until the next reset. */
DalvBool DALVLIB_CALL SetDalvPointValue(DalvPoint* point, double value);

/* Name lists: names separated by "\n" and one terminating 0. A null buffer asks for the size;
   otherwise names are written while they fit in `length` characters, terminator included, and
   the result is the count written (0 when length is 0). */
size_t DALVLIB_CALL GetDalvPointListW(DalvScheme* scheme, DalvWChar* buffer, size_t length);
size_t DALVLIB_CALL GetDalvPointListA(DalvScheme* scheme, char* buffer, size_t length);

/* Scheme variables: 0 for an unknown name; Set never creates one and is false for it. Values
   reach block parameters at the next reset. */
double DALVLIB_CALL GetDalvVarW(DalvScheme* scheme, const DalvWChar* name);
double DALVLIB_CALL GetDalvVarA(DalvScheme* scheme, const char* name);
DalvBool DALVLIB_CALL SetDalvVarW(DalvScheme* scheme, const DalvWChar* name, double value);
DalvBool DALVLIB_CALL SetDalvVarA(DalvScheme* scheme, const char* name, double value);
size_t DALVLIB_CALL GetDalvVarListW(DalvScheme* scheme, DalvWChar* buffer, size_t length);
size_t DALVLIB_CALL GetDalvVarListA(DalvScheme* scheme, char* buffer, size_t length);

#ifdef __cplusplus
}
#endif
#endif /* DALVLIB_H */
