#pragma once
// The kernel's own file functions, through which its debug output and its save
// files are written and read.
#include <cstdio>
#pragma GCC visibility push(default)

// Opens a file as fopen does, but only a regular file, or for writing a new one:
// a folder, device or pipe of that name is refused (null) before anything is read
// from or written to it. Null for a null or empty name or mode.
FILE* acis_fopen(const char* name, const char* mode);
// Closes a file acis_fopen opened; 0, or EOF when the close failed (null: 0).
int acis_fclose(FILE* fp);

#pragma GCC visibility pop
