#pragma once
// Where the source tree and the build folder are, for every test program (the
// build forces this header in). The folders are read from one object of the
// support library, so no other test object carries a path of its build folder
// and the compiler cache shares them between build folders.
const char* fwTestSourceDir();
const char* fwTestBinaryDir();
#define FW_SOURCE_DIR fwTestSourceDir()
#define FW_BINARY_DIR fwTestBinaryDir()
