/*
 * Hands out two build-defined path macros through plain functions.
 */
#include "support/TestPaths.h"

const char* fwTestSourceDir() { return FW_TEST_SOURCE_DIR; }
const char* fwTestBinaryDir() { return FW_TEST_BINARY_DIR; }
