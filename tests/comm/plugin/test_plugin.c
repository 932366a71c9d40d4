/* A plug-in for the loader and plug-in block tests, built as an x64 DLL, an x86 DLL and a Linux
   shared library. Kinds: "sum" (y = k·a + b, four parameters, 8 bytes of data), "ramp" (y = t,
   no data, sets its caption), "three" (three inputs, three outputs and a caption). Variants by definition:
   TEST_PLUGIN_NO_BLOCK_TICK lacks BlockTick, TEST_PLUGIN_THROWING_SAVE (built as C++) throws from
   BlockSave, TEST_PLUGIN_THROWING_INIT (C++ too) throws from its first InitDalvPlugin after one
   registration, TEST_PLUGIN_NEGATIVE_SAVE gives BlockSave a negative size, TEST_PLUGIN_NULL_CREATE
   declares a parameter in freed memory and creates nothing, TEST_PLUGIN_NO_LOG has only the eight
   exports; the others also export TestPluginCallLog. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "comm/dalv_plugin.h"

#ifdef __cplusplus
#define PLUGIN_API extern "C" DALV_EXPORT
#else
#define PLUGIN_API DALV_EXPORT
#endif

enum { KIND_SUM, KIND_RAMP, KIND_THREE };
enum {
  LOG_INITS, LOG_DESTROYS, LOG_LOADS, LOG_SAVES, LOG_ADD0, LOG_ADD1, LOG_ADD2, LOG_CREATES,
  LOG_MAIN_WINDOW, LOG_DIALOG_RESULT, LOG_DIALOGS, LOG_COUNT
};

typedef struct {
  int kind;
  void* host;
  double k;
  int32_t n;
  int32_t mode;
  dalv_bool on;
  double state;
} TestBlock;

static const PluginHostCallbacks* g_host;
static int32_t g_log[LOG_COUNT];

static const dalv_char16 kSumName[] = {'S', 'u', 'm', 0};
static const dalv_char16 kRampName[] = {'R', 'a', 'm', 'p', 0};
static const dalv_char16 kThreeName[] = {'T', 'h', 'r', 'e', 'e', 0};
static const dalv_char16 kA[] = {'a', 0}, kB[] = {'b', 0}, kC[] = {'c', 0}, kY[] = {'y', 0};
static const dalv_char16 kInputA[] = {'i', 'n', ' ', 'a', 0};
static const dalv_char16 kK[] = {'k', 0}, kN[] = {'n', 0}, kMode[] = {'m', 'o', 'd', 'e', 0}, kOn[] = {'o', 'n', 0};
static const dalv_char16 kChoices[] = {'x', '\n', 'y', '\n', 'z', 0};
static const dalv_char16 kRampCaption[] = {0x0420, 0x0430, 0x043C, 0x043F, 0x0430, 0}; /* Рампа */
static const dalv_char16 kThreeCaption[] = {0x0422, 0x0440, 0x0438, 0}; /* Три */
static const dalv_char16 kX[] = {'x', 0}, kZ[] = {'z', 0};

static TestBlock* NewBlock(int kind, void* host) {
#ifdef TEST_PLUGIN_NULL_CREATE
  /* Declares a parameter in memory it then frees, and gives null: the host must forget it. */
  TestBlock* gone = (TestBlock*)calloc(1, sizeof(TestBlock));
  (void)kind;
  if (gone) {
    g_host->AddDoubleParameter(host, kK, &gone->k, 0.0, 0.0);
    free(gone);
  }
  return NULL;
#else
  TestBlock* b = (TestBlock*)calloc(1, sizeof(TestBlock));
  if (!b) return NULL;
  b->kind = kind;
  b->host = host;
  ++g_log[LOG_CREATES];
  return b;
#endif
}

static void* DALV_CDECL CreateSum(void* host) {
  TestBlock* b = NewBlock(KIND_SUM, host);
  if (!b) return NULL;
  b->k = 2.0;
  b->n = 3;
  b->mode = 1;
  b->on = 1;
  g_host->AddInput(host, kA, kInputA);
  g_host->AddInput(host, kB, NULL);
  g_host->AddOutput(host, kY, NULL);
  g_host->AddDoubleParameter(host, kK, &b->k, 0.0, 0.0);
  g_host->AddIntParameter(host, kN, &b->n, 0, 100);
  g_host->AddChoiceParameter(host, kMode, &b->mode, kChoices);
  g_host->AddBoolParameter(host, kOn, &b->on);
  return b;
}

static void* DALV_CDECL CreateRamp(void* host) {
  TestBlock* b = NewBlock(KIND_RAMP, host);
  if (!b) return NULL;
  g_host->AddOutput(host, kY, NULL);
  g_host->SetBlockCaption(host, kRampCaption);
  return b;
}

static void* DALV_CDECL CreateThree(void* host) {
  TestBlock* b = NewBlock(KIND_THREE, host);
  if (!b) return NULL;
  g_log[LOG_ADD0] = g_host->AddInput(host, kA, NULL);
  g_log[LOG_ADD1] = g_host->AddInput(host, kB, NULL);
  g_log[LOG_ADD2] = g_host->AddInput(host, kC, NULL);
  g_host->AddOutput(host, kX, NULL);
  g_host->AddOutput(host, kY, NULL);
  g_host->AddOutput(host, kZ, NULL);
  g_host->SetBlockCaption(host, kThreeCaption);
  return b;
}

PLUGIN_API void DALV_CDECL InitDalvPlugin(const PluginHostCallbacks* host) {
  g_host = host;
  ++g_log[LOG_INITS];
  host->RegisterBlockKind(kSumName, "sum", CreateSum);
#ifdef TEST_PLUGIN_THROWING_INIT
  if (g_log[LOG_INITS] == 1) throw 1;
#endif
  host->RegisterBlockKind(kRampName, "ramp", CreateRamp);
  host->RegisterBlockKind(kThreeName, "three", CreateThree);
}

/* The host's own parameter dialog over the block, with the host's main window as the owner a real
   plug-in would give its dialogs: both answers go to the log. */
PLUGIN_API void DALV_CDECL BlockPropertyDialog(void* block, DalvChangeCallback onChange, void* userData) {
  TestBlock* b = (TestBlock*)block;
  ++g_log[LOG_DIALOGS];
  g_log[LOG_MAIN_WINDOW] = (int32_t)(intptr_t)g_host->GetMainWindow();
  g_log[LOG_DIALOG_RESULT] = g_host->ShowPropertyDialog(b->host, onChange, userData);
}

PLUGIN_API int32_t DALV_CDECL BlockSave(void* block, void* buffer) {
  TestBlock* b = (TestBlock*)block;
#ifdef TEST_PLUGIN_THROWING_SAVE
  (void)b;
  (void)buffer;
  throw 1;
#else
  if (b->kind != KIND_SUM) return 0;
#ifdef TEST_PLUGIN_NEGATIVE_SAVE
  if (!buffer) return -8;
#endif
  if (buffer) {
    memcpy(buffer, &b->state, sizeof b->state);
    ++g_log[LOG_SAVES];
  }
  return (int32_t)sizeof b->state;
#endif
}

PLUGIN_API dalv_bool DALV_CDECL BlockLoad(void* block, const void* data, int32_t size) {
  TestBlock* b = (TestBlock*)block;
  ++g_log[LOG_LOADS];
  if (size != (int32_t)sizeof b->state) return 0;
  memcpy(&b->state, data, sizeof b->state);
  return 1;
}

PLUGIN_API double DALV_CDECL BlockGetMaxDT(void* block) { return ((TestBlock*)block)->kind == KIND_SUM ? 0.5 : 0.25; }

PLUGIN_API dalv_bool DALV_CDECL BlockReset(void* block, double dt) {
  TestBlock* b = (TestBlock*)block;
  (void)dt;
  b->state = 0.0;
  return 1;
}

#ifndef TEST_PLUGIN_NO_BLOCK_TICK
PLUGIN_API void DALV_CDECL BlockTick(void* block, double dt) {
  TestBlock* b = (TestBlock*)block;
  if (b->kind == KIND_SUM) {
    g_host->SetOutput(b->host, 0, b->k * g_host->GetInput(b->host, 0) + g_host->GetInput(b->host, 1));
    b->state += 1.0;
  } else if (b->kind == KIND_RAMP) {
    b->state += dt;
    g_host->SetOutput(b->host, 0, b->state);
  }
}
#endif

PLUGIN_API void DALV_CDECL BlockDestroy(void* block) {
  ++g_log[LOG_DESTROYS];
  free(block);
}

#ifndef TEST_PLUGIN_NO_LOG
/* The counters, and the last block's parameter values: out[0..7] as the LOG_ names. */
PLUGIN_API void DALV_CDECL TestPluginCallLog(int32_t* out, int32_t count) {
  for (int32_t i = 0; i < count && i < LOG_COUNT; ++i) out[i] = g_log[i];
}
#endif
