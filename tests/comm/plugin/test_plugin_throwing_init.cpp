// The test plug-in built as C++, so that its first InitDalvPlugin can throw half-way.
#define TEST_PLUGIN_THROWING_INIT
#include "test_plugin.c"
