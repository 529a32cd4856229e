#include "CharClass.h"

#include <cctype>

// The module runs in a single-byte code page: no byte leads a double-byte
// character, so the multibyte tests reduce to the byte tests of the C locale and a
// value above 255 (a double-byte character) is of no class.

namespace {

bool isByte(int c) { return c >= 0 && c <= 0xFF; }

bool mbAlpha(int c) { return isByte(c) && std::isalpha(c); }

}  // namespace

bool isAlphaChar(int c) { return mbAlpha(c & 0xFF) || (isByte(c) && std::isalpha(c)); }

bool isUpperChar(int c)
{
    int low = c & 0xFF;
    return (std::isupper(low) != 0) || (isByte(c) && std::isupper(c));
}

bool isSpaceChar(int c) { return isByte(c) && std::isspace(c); }

bool isAlnumChar(int c) { return mbAlpha(c & 0xFF) || (isByte(c) && std::isalnum(c)); }

int toUpperChar(int c) { return isByte(c) ? std::toupper(c) : c; }

int toLowerChar(int c) { return isByte(c) ? std::tolower(c) : c; }

bool isLeadByte(int) { return false; }
