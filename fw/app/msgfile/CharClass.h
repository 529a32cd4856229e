#pragma once
// Character-class helpers of the module's parsers. A double-byte character is
// passed as lead * 256 + trail; the multibyte tests use the current code page.

bool isAlphaChar(int c);
bool isUpperChar(int c);
bool isSpaceChar(int c);
bool isAlnumChar(int c);
int toUpperChar(int c);
int toLowerChar(int c);
bool isLeadByte(int c);
