#pragma once
#include <win/WinTypes.h>

// Resource libraries of the product's modules.
class CResUtil {
public:
    // Loads a resource library by file name ("fwRes.dll"); null when it
    // cannot be found or read.
    static HINSTANCE loadResourceDLL(const char* fileName);
    static void freeResourceDLL(HINSTANCE instance);
};
