/* A host program in C that uses the engine library through its public header alone: loading and
   its standard-error texts, null handles, names, point and variable lists, forced point values,
   plug-in blocks, and script blocks (on Windows on a main thread the host made a fiber itself).
   Usage: dalvlib_host <scratch folder>. Prints failures and exits non-zero when any. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dalvlib.h"

#ifdef _WIN32
/* GetCurrentFiber reads the thread block through gs; once inlined, GCC takes that read for an
   access outside an empty array. */
#pragma GCC diagnostic ignored "-Warray-bounds"
#include <windows.h>
#define W(s) L##s
#else
#include <pthread.h>
#define W(s) u##s
#endif

static int g_failures = 0;
static char g_scratch[1024];

#define CHECK(cond)                                                            \
  do {                                                                         \
    if (!(cond)) {                                                             \
      printf("FAIL %s:%d: %s\n", __FILE__, __LINE__, #cond);                   \
      ++g_failures;                                                            \
    }                                                                          \
  } while (0)

/* ---- Scheme streams built by hand. */

typedef struct {
  unsigned char bytes[4096];
  size_t size;
} Bytes;

static void PutByte(Bytes* b, unsigned v) { b->bytes[b->size++] = (unsigned char)v; }
static void PutI32(Bytes* b, int32_t v) {
  uint32_t u = (uint32_t)v;
  for (int i = 0; i < 4; ++i) PutByte(b, (u >> (8 * i)) & 0xFF);
}
static void PutF64(Bytes* b, double v) {
  uint64_t u;
  memcpy(&u, &v, sizeof u);
  for (int i = 0; i < 8; ++i) PutByte(b, (unsigned)((u >> (8 * i)) & 0xFF));
}
/* A wide text given as UTF-16 units. */
static void PutWStrUnits(Bytes* b, const uint16_t* units, int n) {
  PutI32(b, n);
  for (int i = 0; i < n; ++i) {
    PutByte(b, units[i] & 0xFF);
    PutByte(b, units[i] >> 8);
  }
}
static void PutWStr(Bytes* b, const char* ascii) {
  uint16_t units[64];
  int n = (int)strlen(ascii);
  for (int i = 0; i < n; ++i) units[i] = (unsigned char)ascii[i];
  PutWStrUnits(b, units, n);
}
static void PutCStr(Bytes* b, const char* text) {
  int n = (int)strlen(text);
  PutI32(b, n);
  for (int i = 0; i < n; ++i) PutByte(b, (unsigned char)text[i]);
}
static void PutSignature(Bytes* b) {
  b->size = 0;
  for (const char* s = "dalv2023"; *s; ++s) PutByte(b, (unsigned char)*s);
}
static void PutVariable(Bytes* b, const char* name, double value) {
  PutWStr(b, name);
  PutF64(b, value);
}

/* A block record: class name, then the record with its length written once it is complete. */
static size_t BeginRecord(Bytes* b, const char* className) {
  PutCStr(b, className);
  PutI32(b, 0);
  return b->size;
}
static void EndRecord(Bytes* b, size_t start) {
  int32_t length = (int32_t)(b->size - start);
  for (int i = 0; i < 4; ++i) b->bytes[start - 4 + i] = (unsigned char)(((uint32_t)length >> (8 * i)) & 0xFF);
}
/* The common block record with one input read from block `source` (0: unconnected), output 0. */
static void PutCommon(Bytes* b, int32_t id, int32_t source) {
  PutI32(b, id);
  PutI32(b, 100 * id);
  PutI32(b, 40);
  PutI32(b, 24);
  PutI32(b, 20);
  PutI32(b, 1);
  PutI32(b, source);
  if (source != 0) {
    PutI32(b, 0);
    PutI32(b, 25);
    PutI32(b, -40);
    PutI32(b, 100);
  }
}
static void PutLinkPoint(Bytes* b, int32_t id, int32_t source) {
  size_t start = BeginRecord(b, "LinkPoint");
  PutCommon(b, id, source);
  EndRecord(b, start);
}
static void PutPointUnits(Bytes* b, int32_t id, int32_t source, const uint16_t* name, int n) {
  size_t start = BeginRecord(b, "Point");
  PutCommon(b, id, source);
  PutWStrUnits(b, name, n);
  PutByte(b, 1);
  PutByte(b, 0);
  PutI32(b, 0x0000FF);
  PutI32(b, 1);
  EndRecord(b, start);
}
static void PutPoint(Bytes* b, int32_t id, int32_t source, const char* name) {
  uint16_t units[64];
  int n = (int)strlen(name);
  for (int i = 0; i < n; ++i) units[i] = (unsigned char)name[i];
  PutPointUnits(b, id, source, units, n);
}

static void EmptyScheme(Bytes* b) {
  PutSignature(b);
  PutI32(b, 0);
  PutI32(b, 0);
}

/* Variables k, T, x; junctions 1 -> 2; point "a" on junction 2, point "bc" on junction 1. */
static void PointScheme(Bytes* b) {
  PutSignature(b);
  PutVariable(b, "k", 1.5);
  PutVariable(b, "T", 2.0);
  PutVariable(b, "x", -3.0);
  PutI32(b, 0);
  PutLinkPoint(b, 1, 0);
  PutLinkPoint(b, 2, 1);
  PutPoint(b, 3, 2, "a");
  PutPoint(b, 4, 1, "bc");
  PutI32(b, 0);
}

/* ---- Files and the standard error stream. */

static void ScratchPath(char* out, size_t size, const char* name) { snprintf(out, size, "%s/%s", g_scratch, name); }

static void WriteFileBytes(const char* path, const void* data, size_t size) {
  FILE* f = fopen(path, "wb");
  CHECK(f != NULL);
  if (!f) return;
  CHECK(fwrite(data, 1, size, f) == size);
  fclose(f);
}

/* An ASCII path as W text. */
static void WidenAscii(DalvWChar* out, const char* text) {
  while ((*out++ = (DalvWChar)(unsigned char)*text++) != 0) {
  }
}

static char g_errorPath[1100];

/* Sends the standard error stream to a fresh file; StderrText gives what was written since. */
static void CaptureStderr(void) {
  fflush(stderr);
  if (!freopen(g_errorPath, "w", stderr)) {
    printf("FAIL: cannot capture the standard error stream\n");
    exit(2);
  }
}
static const char* StderrText(void) {
  static char text[2048];
  size_t n = 0;
  fflush(stderr);
  FILE* f = fopen(g_errorPath, "rb");
  if (f) {
    n = fread(text, 1, sizeof text - 1, f);
    fclose(f);
  }
  /* Text mode on Windows writes CR LF. */
  size_t w = 0;
  for (size_t i = 0; i < n; ++i) {
    if (text[i] != '\r') text[w++] = text[i];
  }
  text[w] = 0;
  return text;
}
#define CHECK_STDERR(expected)                                                     \
  do {                                                                             \
    const char* got_ = StderrText();                                               \
    if (strcmp(got_, expected) != 0) {                                             \
      printf("FAIL %s:%d: stderr [%s], expected [%s]\n", __FILE__, __LINE__, got_, \
             expected);                                                            \
      ++g_failures;                                                                \
    }                                                                              \
  } while (0)

/* ---- The cases. */

static void NullHandles(void) {
  DalvWChar wbuf[4] = {7, 7, 7, 7};
  char buf[4] = {7, 7, 7, 7};
  CHECK(LoadDalvSchemeW(NULL) == NULL);
  CHECK(LoadDalvSchemeA(NULL) == NULL);
  FreeDalvScheme(NULL);
  CHECK(!ResetDalvScheme(NULL, 0.01));
  TickDalvScheme(NULL, 0.01);
  CHECK(GetDalvMaxDT(NULL) == 0.0);
  CHECK(GetDalvPointW(NULL, W("a")) == NULL);
  CHECK(GetDalvPointA(NULL, "a") == NULL);
  CHECK(GetDalvPointValue(NULL) == 0.0);
  CHECK(!SetDalvPointValue(NULL, 1.0));
  CHECK(GetDalvPointListW(NULL, wbuf, 4) == 0);
  CHECK(GetDalvPointListA(NULL, buf, 4) == 0);
  CHECK(GetDalvVarW(NULL, W("k")) == 0.0);
  CHECK(GetDalvVarA(NULL, "k") == 0.0);
  CHECK(!SetDalvVarW(NULL, W("k"), 1.0));
  CHECK(!SetDalvVarA(NULL, "k", 1.0));
  CHECK(GetDalvVarListW(NULL, wbuf, 4) == 0);
  CHECK(GetDalvVarListA(NULL, buf, 4) == 0);
  CHECK(wbuf[0] == 7 && buf[0] == 7);
}

static void LoadMessages(void) {
  Bytes b;
  char path[1100];
  DalvWChar wpath[1100];

  CaptureStderr();
  CHECK(LoadDalvSchemeW(NULL) == NULL);
  CHECK(LoadDalvSchemeA(NULL) == NULL);
  CHECK_STDERR("");

  CaptureStderr();
  CHECK(LoadDalvSchemeW(W("")) == NULL);
  CHECK_STDERR("Can't load file \"\"!\n");
  CaptureStderr();
  CHECK(LoadDalvSchemeA("") == NULL);
  CHECK_STDERR("Can't load file \"\"!\n");

  ScratchPath(path, sizeof path, "no such scheme.dalv");
  char expected[1200];
  snprintf(expected, sizeof expected, "Can't load file \"%s\"!\n", path);
  WidenAscii(wpath, path);
  CaptureStderr();
  CHECK(LoadDalvSchemeW(wpath) == NULL);
  CHECK_STDERR(expected);
  CaptureStderr();
  CHECK(LoadDalvSchemeA(path) == NULL);
  CHECK_STDERR(expected);

  /* A path outside ASCII, between the host's own narrow writes to the same stream: on Linux the
     message is UTF-8; on Windows the C run time converts it by the locale, so only its frame is
     compared there. */
  {
    static const DalvWChar zhePath[] = {'n', 'o', '/', 0x0416, '.', 'd', 'a', 'l', 'v', 0};
    CaptureStderr();
    fputs("host before\n", stderr);
    CHECK(LoadDalvSchemeW(zhePath) == NULL);
    CHECK(LoadDalvSchemeA("no/\xC6.dalv") == NULL);
    fputs("host after\n", stderr);
#ifdef _WIN32
    const char* text = StderrText();
    static const char frame[] = "host before\nCan't load file \"no/";
    CHECK(strncmp(text, frame, sizeof frame - 1) == 0);
    CHECK(strstr(text, ".dalv\"!\nhost after\n") != NULL);
#else
    CHECK_STDERR("host before\nCan't load file \"no/\xD0\x96.dalv\"!\nCan't load file \"no/\xD0\x96.dalv\"!\nhost after\n");
#endif
  }

  /* A folder holds no scheme. */
  snprintf(expected, sizeof expected, "Can't load file \"%s\"!\n", g_scratch);
  CaptureStderr();
  CHECK(LoadDalvSchemeA(g_scratch) == NULL);
  CHECK_STDERR(expected);

  ScratchPath(path, sizeof path, "short.dalv");
  WriteFileBytes(path, "dalv2", 5);
  CaptureStderr();
  CHECK(LoadDalvSchemeA(path) == NULL);
  CHECK_STDERR("Can't read file signature!\n");

  /* Any byte of the signature differing, a 0 byte included. */
  for (int i = 0; i < 8; ++i) {
    EmptyScheme(&b);
    b.bytes[i] = (unsigned char)(i == 4 ? 0 : b.bytes[i] ^ 0x20);
    CaptureStderr();
    CHECK(LoadDalvSchemeFromMemory(b.bytes, b.size) == NULL);
    CHECK_STDERR("Invalid file signature!\n");
  }

  CaptureStderr();
  CHECK(LoadDalvSchemeFromMemory(NULL, 100) == NULL);
  CHECK_STDERR("Can't read file signature!\n");
  CaptureStderr();
  CHECK(LoadDalvSchemeFromMemory("dalv2023", 0) == NULL);
  CHECK_STDERR("Can't read file signature!\n");

  /* A stream cut short: nothing survives, one message. */
  PointScheme(&b);
  CaptureStderr();
  CHECK(LoadDalvSchemeFromMemory(b.bytes, b.size - 5) == NULL);
  CHECK_STDERR("Can't load scheme from stream!\n");
  /* A record longer than the stream. */
  PutSignature(&b);
  PutI32(&b, 0);
  size_t start = BeginRecord(&b, "LinkPoint");
  PutCommon(&b, 1, 0);
  PutI32(&b, 0);
  b.bytes[start - 3] = 1; /* length + 256 */
  CaptureStderr();
  CHECK(LoadDalvSchemeFromMemory(b.bytes, b.size) == NULL);
  CHECK_STDERR("Can't load scheme from stream!\n");
  /* An unknown class is skipped silently, as the editor skips it. */
  PutSignature(&b);
  PutI32(&b, 0);
  start = BeginRecord(&b, "NoSuchBlockClass");
  PutCommon(&b, 1, 0);
  EndRecord(&b, start);
  PutI32(&b, 0);
  CaptureStderr();
  DalvScheme* unknown = LoadDalvSchemeFromMemory(b.bytes, b.size);
  CHECK(unknown != NULL);
  CHECK(GetDalvMaxDT(unknown) == 0.1);
  CHECK_STDERR("");
  FreeDalvScheme(unknown);

  /* Success writes nothing. */
  EmptyScheme(&b);
  ScratchPath(path, sizeof path, "empty.dalv");
  WriteFileBytes(path, b.bytes, b.size);
  WidenAscii(wpath, path);
  CaptureStderr();
  DalvScheme* byW = LoadDalvSchemeW(wpath);
  DalvScheme* byA = LoadDalvSchemeA(path);
  CHECK(byW != NULL && byA != NULL);
  CHECK_STDERR("");
  FreeDalvScheme(byW);
  FreeDalvScheme(byA);
}

static void EmptySchemeFromFile(void) {
  Bytes b;
  char path[1100];
  DalvWChar list[4] = {7, 7, 7, 7};
  EmptyScheme(&b);
  ScratchPath(path, sizeof path, "empty.dalv");
  WriteFileBytes(path, b.bytes, b.size);
  DalvScheme* s = LoadDalvSchemeA(path);
  CHECK(s != NULL);
  CHECK(GetDalvMaxDT(s) == 0.1);
  CHECK(ResetDalvScheme(s, 0.01));
  TickDalvScheme(s, 0.01);
  CHECK(GetDalvPointListW(s, NULL, 0) == 1);
  CHECK(GetDalvPointListW(s, list, 4) == 1 && list[0] == 0 && list[1] == 7);
  CHECK(GetDalvVarListW(s, NULL, 0) == 1);
  CHECK(GetDalvPointW(s, W("")) == NULL);
  FreeDalvScheme(s);
}

/* The caller frees (and first spoils) its bytes right after the call; the scheme keeps working. */
static DalvScheme* LoadFromDisposableCopy(const Bytes* b) {
  unsigned char* copy = (unsigned char*)malloc(b->size);
  memcpy(copy, b->bytes, b->size);
  DalvScheme* s = LoadDalvSchemeFromMemory(copy, b->size);
  CHECK(memcmp(copy, b->bytes, b->size) == 0); /* never written */
  memset(copy, 0xA5, b->size);
  free(copy);
  return s;
}

static void PointLists(void) {
  Bytes b;
  PointScheme(&b);
  DalvScheme* s = LoadFromDisposableCopy(&b);
  CHECK(s != NULL);
  if (!s) return;

  static const struct {
    size_t length;
    size_t result;
    const char* text;
  } cases[] = {{6, 5, "a\nbc"}, {100, 5, "a\nbc"}, {5, 5, "a\nbc"}, {4, 2, "a"}, {2, 2, "a"}, {1, 1, ""}};
  CHECK(GetDalvPointListW(s, NULL, 0) == 6);
  CHECK(GetDalvPointListA(s, NULL, 0) == 6);
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    DalvWChar wbuf[128];
    char buf[128];
    memset(wbuf, 0x55, sizeof wbuf);
    memset(buf, 0x55, sizeof buf);
    size_t w = GetDalvPointListW(s, wbuf, cases[i].length);
    size_t a = GetDalvPointListA(s, buf, cases[i].length);
    int same = w == cases[i].result && a == cases[i].result && strcmp(buf, cases[i].text) == 0;
    for (size_t k = 0; k < w; ++k) same = same && wbuf[k] == (DalvWChar)(unsigned char)cases[i].text[k];
    same = same && buf[w] == 0x55; /* nothing past the terminator */
    if (!same) {
      printf("FAIL point list case %u: W %u, A %u [%s]\n", (unsigned)i, (unsigned)w, (unsigned)a, buf);
      ++g_failures;
    }
  }

  /* Length 0 writes nothing. */
  DalvWChar wbuf[2] = {7, 7};
  char buf[2] = {7, 7};
  CHECK(GetDalvPointListW(s, wbuf, 0) == 0 && wbuf[0] == 7);
  CHECK(GetDalvPointListA(s, buf, 0) == 0 && buf[0] == 7);
  CHECK(GetDalvVarListW(s, wbuf, 0) == 0 && wbuf[0] == 7);
  CHECK(GetDalvVarListA(s, buf, 0) == 0 && buf[0] == 7);

  CHECK(GetDalvPointW(s, W("a")) != NULL);
  CHECK(GetDalvPointA(s, "bc") == (DalvPoint*)GetDalvPointW(s, W("bc")));
  CHECK(GetDalvPointW(s, W("A")) == NULL); /* case-sensitive */
  CHECK(GetDalvPointW(s, W("b")) == NULL);
  CHECK(GetDalvPointW(s, NULL) == NULL);
  CHECK(GetDalvPointA(s, NULL) == NULL);
  FreeDalvScheme(s);
}

static void Variables(void) {
  Bytes b;
  PointScheme(&b);
  DalvScheme* s = LoadDalvSchemeFromMemory(b.bytes, b.size);
  CHECK(s != NULL);
  if (!s) return;
  DalvWChar wbuf[16];
  char buf[16];
  CHECK(GetDalvVarListW(s, NULL, 0) == 7);
  CHECK(GetDalvVarListA(s, NULL, 0) == 7);
  CHECK(GetDalvVarListW(s, wbuf, 16) == 6);
  CHECK(wbuf[0] == 'k' && wbuf[1] == '\n' && wbuf[2] == 'T' && wbuf[3] == '\n' && wbuf[4] == 'x' && wbuf[5] == 0);
  CHECK(GetDalvVarListA(s, buf, 16) == 6 && strcmp(buf, "k\nT\nx") == 0);
  CHECK(GetDalvVarListA(s, buf, 5) == 4 && strcmp(buf, "k\nT") == 0);

  CHECK(GetDalvVarW(s, W("k")) == 1.5);
  CHECK(GetDalvVarA(s, "x") == -3.0);
  CHECK(GetDalvVarW(s, W("K")) == 0.0);
  CHECK(GetDalvVarW(s, NULL) == 0.0);
  CHECK(GetDalvVarA(s, NULL) == 0.0);
  CHECK(SetDalvVarW(s, W("T"), 0.25));
  CHECK(GetDalvVarW(s, W("T")) == 0.25);
  CHECK(SetDalvVarA(s, "k", -7.5));
  CHECK(GetDalvVarA(s, "k") == -7.5);
  CHECK(!SetDalvVarW(s, W("y"), 1.0));
  CHECK(!SetDalvVarA(s, "y", 1.0));
  CHECK(!SetDalvVarW(s, NULL, 1.0));
  CHECK(GetDalvVarListW(s, NULL, 0) == 7); /* nothing created */
  FreeDalvScheme(s);

  /* No variables at all. */
  EmptyScheme(&b);
  s = LoadDalvSchemeFromMemory(b.bytes, b.size);
  CHECK(!SetDalvVarW(s, W("k"), 1.0));
  CHECK(GetDalvVarListA(s, buf, 16) == 1 && buf[0] == 0);
  FreeDalvScheme(s);
}

static void ForcedValues(void) {
  Bytes b;
  PointScheme(&b);
  DalvScheme* s = LoadDalvSchemeFromMemory(b.bytes, b.size);
  CHECK(s != NULL);
  if (!s) return;
  DalvPoint* a = GetDalvPointW(s, W("a"));
  DalvPoint* bc = GetDalvPointW(s, W("bc"));
  TickDalvScheme(s, 0.01); /* before any reset: safe, does nothing */
  CHECK(ResetDalvScheme(s, 0.01));
  CHECK(GetDalvPointValue(a) == 0.0);

  /* "bc" reads junction 1: forcing it forces junction 1's output for every reader. */
  CHECK(SetDalvPointValue(bc, 2.5));
  CHECK(GetDalvPointValue(bc) == 2.5);
  CHECK(GetDalvPointValue(a) == 0.0); /* junction 2 has not stepped yet */
  for (int i = 0; i < 3; ++i) TickDalvScheme(s, 0.01);
  CHECK(GetDalvPointValue(bc) == 2.5);
  CHECK(GetDalvPointValue(a) == 2.5);
  CHECK(SetDalvPointValue(a, -1.0)); /* replaces junction 2's own value */
  TickDalvScheme(s, 0.01);
  CHECK(GetDalvPointValue(a) == -1.0);
  CHECK(SetDalvPointValue(bc, 4.0)); /* a second value replaces the first */
  CHECK(GetDalvPointValue(bc) == 4.0);

  CHECK(ResetDalvScheme(s, 0.01));
  CHECK(GetDalvPointValue(bc) == 0.0);
  CHECK(GetDalvPointValue(a) == 0.0);
  TickDalvScheme(s, 0.01);
  CHECK(GetDalvPointValue(a) == 0.0);
  FreeDalvScheme(s);
}

/* A point without a source, and names outside ASCII: "Ж" (U+0416, 0xC6 in Windows-1251) and a
   character Windows-1251 lacks (U+4E00), which the A list leaves out. */
static void UnconnectedAndCyrillic(void) {
  Bytes b;
  static const uint16_t zhe[] = {0x0416};
  static const uint16_t mixed[] = {'q', 0x4E00};
  PutSignature(&b);
  PutI32(&b, 0);
  PutPointUnits(&b, 1, 0, zhe, 1);
  PutPointUnits(&b, 2, 0, mixed, 2);
  PutI32(&b, 0);
  DalvScheme* s = LoadDalvSchemeFromMemory(b.bytes, b.size);
  CHECK(s != NULL);
  if (!s) return;
  DalvPoint* p = GetDalvPointA(s, "\xC6");
  DalvWChar wide[] = {0x0416, 0};
  CHECK(p != NULL && p == GetDalvPointW(s, wide));
  CHECK(!SetDalvPointValue(p, 1.0));
  CHECK(GetDalvPointValue(p) == 0.0);
  char buf[16];
  memset(buf, 0x55, sizeof buf);
  CHECK(GetDalvPointListA(s, NULL, 0) == 6);
  /* "q" and the ideograph cannot be spelled in Windows-1251: the name is left out whole, where
     "q" alone would name another point. */
  CHECK(GetDalvPointListA(s, buf, 16) == 2 && strcmp(buf, "\xC6") == 0);
  FreeDalvScheme(s);
}

/* A plug-in block of the test plug-in's kind "ramp" (found by its bare name beside this program)
   with a point "t" on its output: it loads and runs without a word; without the DLL the load
   fails with the loader's one message. */
static void PluginScheme(Bytes* b, const char* dll) {
  PutSignature(b);
  PutI32(b, 0);
  size_t start = BeginRecord(b, "DLLBlock");
  PutI32(b, 1);
  PutI32(b, 10);
  PutI32(b, 10);
  PutWStr(b, dll);
  PutCStr(b, "ramp");
  PutI32(b, 0);
  PutI32(b, 0);
  PutI32(b, 0);
  EndRecord(b, start);
  PutPoint(b, 2, 1, "t");
  PutI32(b, 0);
}

static void PluginBlocks(void) {
  Bytes b;
  PluginScheme(&b, "C:\\elsewhere\\test_plugin.dll");
  CaptureStderr();
  DalvScheme* s = LoadDalvSchemeFromMemory(b.bytes, b.size);
  CHECK(s != NULL);
  CHECK_STDERR("");
  if (s) {
    CHECK(GetDalvMaxDT(s) == 0.1);
    CHECK(ResetDalvScheme(s, 0.05));
    for (int i = 0; i < 4; ++i) TickDalvScheme(s, 0.05);
    double t = GetDalvPointValue(GetDalvPointA(s, "t"));
    CHECK(t > 0.2 - 1e-12 && t < 0.2 + 1e-12);
    FreeDalvScheme(s);
  }
  PluginScheme(&b, "missing_plugin.dll");
  CaptureStderr();
  CHECK(LoadDalvSchemeFromMemory(b.bytes, b.size) == NULL);
  CHECK_STDERR("Can't load scheme from stream!\n");
}

/* Two chained script blocks: the first integrates 2 (y = y + 2·dT), the second squares it; view
   point "y" on the second. With dT = 0.125 every value is exact. */
static void ScriptScheme(Bytes* b) {
  static const char* const texts[2] = {"while (true) { y = y + 2 * dT; sync(); }",
                                       "while (true) { y = x * x; sync(); }"};
  PutSignature(b);
  PutI32(b, 0);
  for (int32_t id = 1; id <= 2; ++id) {
    size_t start = BeginRecord(b, "IScript");
    PutI32(b, 1);
    PutI32(b, 1);
    PutCommon(b, id, id - 1);
    PutWStr(b, "x");
    PutWStr(b, "y");
    PutCStr(b, texts[id - 1]);
    EndRecord(b, start);
  }
  PutPoint(b, 3, 2, "y");
  PutI32(b, 0);
}

static DalvScheme* g_threadScheme;
static int g_threadReset = -1;
#ifdef _WIN32
static DWORD WINAPI ResetOnAnotherThread(LPVOID unused) {
  (void)unused;
  g_threadReset = ResetDalvScheme(g_threadScheme, 0.125) ? 1 : 0;
  return 0;
}
static void RunOnAnotherThread(void) {
  HANDLE thread = CreateThread(NULL, 0, ResetOnAnotherThread, NULL, 0, NULL);
  CHECK(thread != NULL);
  if (thread) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
}
#else
static void* ResetOnAnotherThread(void* unused) {
  (void)unused;
  g_threadReset = ResetDalvScheme(g_threadScheme, 0.125) ? 1 : 0;
  return NULL;
}
static void RunOnAnotherThread(void) {
  pthread_t thread;
  CHECK(pthread_create(&thread, NULL, ResetOnAnotherThread, NULL) == 0);
  pthread_join(thread, NULL);
}
#endif

static void ScriptBlocks(void) {
  Bytes b;
  ScriptScheme(&b);
  DalvScheme* s = LoadDalvSchemeFromMemory(b.bytes, b.size);
  CHECK(s != NULL);
  if (!s) return;
  for (int run = 0; run < 2; ++run) { /* the second reset ends the waiting scripts and starts again */
    CHECK(ResetDalvScheme(s, 0.125));
    DalvPoint* y = GetDalvPointA(s, "y");
    double sum = 0.0;
    for (int k = 0; k < 100; ++k) {
      TickDalvScheme(s, 0.125);
      sum = sum + 2 * 0.125;
      CHECK(GetDalvPointValue(y) == sum * sum);
    }
  }
  g_threadScheme = s;
  RunOnAnotherThread();
  CHECK(g_threadReset == 0);
  FreeDalvScheme(s);
}

int main(int argc, char** argv) {
  if (argc < 2) {
    printf("usage: dalvlib_host <scratch folder>\n");
    return 2;
  }
  setvbuf(stdout, NULL, _IONBF, 0); /* a sanitizer's exit must not lose the report */
  snprintf(g_scratch, sizeof g_scratch, "%s", argv[1]);
  snprintf(g_errorPath, sizeof g_errorPath, "%s/dalvlib_host_stderr.txt", g_scratch);
  NullHandles();
  LoadMessages();
  EmptySchemeFromFile();
  PointLists();
  Variables();
  ForcedValues();
  UnconnectedAndCyrillic();
  PluginBlocks();
#ifdef _WIN32
  {
    /* A host whose thread already is a fiber: the library's script blocks take that fiber. */
    void* hostFiber = ConvertThreadToFiber(NULL);
    CHECK(hostFiber != NULL);
    ScriptBlocks();
    CHECK(GetCurrentFiber() == hostFiber);
  }
#else
  ScriptBlocks();
#endif
  printf("%s: %d failure(s)\n", g_failures ? "FAILED" : "passed", g_failures);
  return g_failures ? 1 : 0;
}
