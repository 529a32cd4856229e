#pragma once
// Keywords typed at a dimension's value prompt, read from free text so that a
// value and a keyword share one answer. A keyword's capital letter marks how much
// of it must be typed ("aNgle": "an"); each keyword has a global form with a
// leading underscore and a local form from the message file.
#include <string>

namespace FwDimKeyword {

// 1 when the input (blanks around it dropped, any letter case) is an accepted
// abbreviation of the keyword, else 0. A lone underscore never matches.
int isKeyWord(const std::string& keyword, const std::string& input);

// One keyword of a prompt: its global forms and the message numbers (module 130)
// of its local abbreviation and local keyword.
struct Keyword {
    const char* globalAbbreviation;
    const char* global;
    int localAbbreviationMsg;
    const char* localAbbreviation;
    int localMsg;
    const char* local;
};

// The index of the first keyword of the table the input names, tested against the
// global abbreviation, the global keyword, then the local forms; -1 for a value.
int recognise(const Keyword* table, int count, const std::string& input);

} // namespace FwDimKeyword
