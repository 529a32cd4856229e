#pragma once
// The output file of the debug and check commands: asked for by name, or a
// private temporary file that the command prints and deletes afterwards.
#include <cstdio>
#include <string>

// The debug file of one command run. open() asks for the file name: an empty
// answer opens a new private temporary file, a name opens that file (only a
// regular file or a new one). When no file can be opened it says why and aborts
// the running command; a cancelled prompt aborts it too.
class FwDebugFile {
public:
    FwDebugFile() = default;
    FwDebugFile(const FwDebugFile&) = delete;
    FwDebugFile& operator=(const FwDebugFile&) = delete;
    ~FwDebugFile() { discard(); }

    // True when the file is open; false after the command was aborted.
    bool open();
    FILE* get() const { return mFp; }
    // Closes the file; a temporary one is printed on the command line and deleted.
    void close();
    // Closes the file; a temporary one is deleted unprinted.
    void discard();

private:
    FILE* mFp = nullptr;
    std::string mName;
    bool mKeep = false;
};

// Opens a file for writing in the mode given, when the name is a regular file
// or nothing yet: a folder, device or pipe of that name is refused (null)
// before anything is written to it.
FILE* openRegularFileForWriting(const std::string& name, const char* mode);
// Prints a text file on the command line, in pieces of at most 131 characters.
void printTextFile(const char* name);
// Prints the rest of an open text file the same way.
void printTextStream(FILE* fp);
