#pragma once
#include <win/WinTypes.h>

#include <string>

// Application object of a drawing. What is here so far are its process-wide
// parts: the module's resource library and its strings.
class TsFwAppl {
public:
    // Loads "fwRes.dll" (freeing a library already held first); true when a
    // handle was obtained.
    static bool loadResource();
    static void freeResource();
    static HINSTANCE resourceHandle();

    // Text of a string of the resource library; the shared empty text when the
    // library has none. Valid for the process.
    static const std::string& getMessage(unsigned id);
};
