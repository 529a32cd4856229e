#pragma once
// Parameter files: text files of global parameters, one "name = expression"
// line each with an optional /* */ or // comment. Both work on the global
// scope of a drawing (null: the current document's).
#include <string>

class TsDbDatabase;

namespace TsFwParamFile {

// Longest line (before its line break) the reader accepts; a longer line is
// refused with its number and nothing is made from it.
constexpr int kMaxLineBytes = 531;
// Largest file the reader opens.
constexpr unsigned long long kMaxFileBytes = 4ull << 20;

// Writes the user-defined global parameters in dependency order: 0, or 1000
// when the file cannot be written (the old file then stays as it was).
int writeParameterFile(const std::string& path, TsDbDatabase* db = nullptr);
// Creates the global parameters the file names and updates those that exist;
// bad lines are reported with their numbers and skipped. 0 read to the end;
// 1000 when the file cannot be read or an existing parameter refuses its new
// expression (reading stops there).
int readParameterFile(const std::string& path, TsDbDatabase* db = nullptr);

} // namespace TsFwParamFile
