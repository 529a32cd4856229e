/*
 * Tests text for blankness; the first non-blank character settles the answer.
 */
#include "CI_Str.h"

bool CI_Str::isBlank() const
{
    for (const char c : mText)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f')
            return false;
    return true;
}
