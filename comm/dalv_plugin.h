/* The binary interface between Dalv2023 (and DalvLib) and plug-in DLLs that supply blocks.
   A plug-in exports the eight functions declared below by name (undecorated, cdecl). Once per
   load the host calls InitDalvPlugin with its table of 12 functions; the plug-in registers its
   block kinds through entry 0, and each kind's create function builds one block's ports and
   parameters through the other entries. Text is UTF-16 (16-bit units) or 8-bit where noted;
   bool is one byte. The table outlives every plug-in; texts given to entry 0 are not copied. */
#ifndef DALV_PLUGIN_H
#define DALV_PLUGIN_H

#include <stdint.h>

#ifdef _WIN32
#define DALV_CDECL __cdecl
#define DALV_EXPORT __declspec(dllexport)
#else
#define DALV_CDECL
#define DALV_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef uint16_t dalv_char16; /* one UTF-16 unit */
typedef uint8_t dalv_bool;    /* 0 false, 1 true */

/* Called with its user data before a dialog changes the block (the editor's undo step). */
typedef void(DALV_CDECL* DalvChangeCallback)(void* userData);
/* Builds one plug-in block for the host block; null fails. */
typedef void*(DALV_CDECL* DalvCreateFn)(void* hostBlock);

typedef struct PluginHostCallbacks {
  /* 0: appends a kind to the plug-in being initialised; non-null on success. */
  void*(DALV_CDECL* RegisterBlockKind)(const dalv_char16* displayName, const char* kindId, DalvCreateFn create);
  /* 1: the block's caption becomes a copy of the text (null: none). */
  void(DALV_CDECL* SetBlockCaption)(void* hostBlock, const dalv_char16* text);
  /* 2: the main window's handle, the parent of the plug-in's dialogs (null in DalvLib). */
  void*(DALV_CDECL* GetMainWindow)(void);
  /* 3, 5: from the create function: the next port (an existing one renamed, else a new one);
     its index, or -1 when out of memory. */
  int32_t(DALV_CDECL* AddInput)(void* hostBlock, const dalv_char16* name, const dalv_char16* description);
  /* 4: what the input sees; 0.0 for an index out of range. */
  double(DALV_CDECL* GetInput)(void* hostBlock, int32_t index);
  int32_t(DALV_CDECL* AddOutput)(void* hostBlock, const dalv_char16* name, const dalv_char16* description);
  /* 6: sets the output's value; an index out of range is ignored. */
  void(DALV_CDECL* SetOutput)(void* hostBlock, int32_t index, double value);
  /* 7-10: a parameter whose value lives in the plug-in's memory; equal bounds mean no range;
     choices are separated by "\n". Null when out of memory. */
  void*(DALV_CDECL* AddDoubleParameter)(void* hostBlock, const dalv_char16* caption, double* value, double minimum,
                                        double maximum);
  void*(DALV_CDECL* AddIntParameter)(void* hostBlock, const dalv_char16* caption, int32_t* value, int32_t minimum,
                                     int32_t maximum);
  void*(DALV_CDECL* AddChoiceParameter)(void* hostBlock, const dalv_char16* caption, int32_t* value,
                                        const dalv_char16* choices);
  void*(DALV_CDECL* AddBoolParameter)(void* hostBlock, const dalv_char16* caption, dalv_bool* value);
  /* 11: the standard dialog over the block's parameters; its modal result (nothing in DalvLib). */
  int32_t(DALV_CDECL* ShowPropertyDialog)(void* hostBlock, DalvChangeCallback onChange, void* userData);
} PluginHostCallbacks;

/* The exports of a plug-in, looked up in this order. */
typedef void(DALV_CDECL* DalvInitPluginFn)(const PluginHostCallbacks* host);
typedef void(DALV_CDECL* DalvBlockPropertyDialogFn)(void* block, DalvChangeCallback onChange, void* userData);
/* Called twice: with null it returns the data size, then it fills a buffer of that size. */
typedef int32_t(DALV_CDECL* DalvBlockSaveFn)(void* block, void* buffer);
typedef dalv_bool(DALV_CDECL* DalvBlockLoadFn)(void* block, const void* data, int32_t size);
typedef double(DALV_CDECL* DalvBlockGetMaxDTFn)(void* block);
/* False refuses the run. */
typedef dalv_bool(DALV_CDECL* DalvBlockResetFn)(void* block, double dt);
typedef void(DALV_CDECL* DalvBlockTickFn)(void* block, double dt);
typedef void(DALV_CDECL* DalvBlockDestroyFn)(void* block);

#ifdef __cplusplus
}
#endif

#endif /* DALV_PLUGIN_H */
