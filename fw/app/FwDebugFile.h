#pragma once
// The output file of the debug and check commands: asked for by name, or a
// private temporary file that the command prints and deletes afterwards.
#include "depmgr/FwStatus.h"

#include <cstdio>
#include <string>

// Asks for the file name and opens the file for writing and reading. An empty
// answer opens a new private temporary file (keep 0); a name given opens that
// file (keep 1). 0, 5014 when the user cancels, 5000 when the answer cannot be
// read, 5032 when the file cannot be opened.
constexpr Fw::Status kDebugFileNotOpened = static_cast<Fw::Status>(5032);
Fw::Status openDebugFile(FILE*& fp, std::string& name, int& keep);
// Opens a file for writing in the mode given, when the name is a regular file
// or nothing yet: a folder, device or pipe of that name is refused (null)
// before anything is written to it.
FILE* openRegularFileForWriting(const std::string& name, const char* mode);
// Closes the file; when it is not to be kept, prints it on the command line and
// deletes it.
void closeDebugFile(FILE*& fp, const std::string& name, int keep);
// Prints a text file on the command line, in pieces of at most 131 characters.
void printTextFile(const char* name);
// Prints the rest of an open text file the same way.
void printTextStream(FILE* fp);
// Says on the command line that the debug file could not be opened (a named
// file that cannot be written, or no temporary file); silent for other answers
// of openDebugFile (a cancelled prompt).
void reportDebugFileNotOpened(Fw::Status status, const std::string& name);
