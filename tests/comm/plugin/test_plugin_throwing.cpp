// The test plug-in built as C++, so that its BlockSave can throw.
#define TEST_PLUGIN_THROWING_SAVE
#include "test_plugin.c"
