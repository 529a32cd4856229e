#pragma once
// Support paths of the host and the file search over them.
#include <string>
#include <vector>

// Finds a file: an absolute or relative path that exists is taken as it is; else the
// name (without its folder) is looked for in the current drawing's folder and then in
// each support path, in order. result gets the full path (resultLen bytes at most).
// TSRT_NORM when found, TSRT_ERROR otherwise (also when result is too small).
int tsedFindFile(const char* fileName, char* result, int resultLen = 512);

// The support paths, in search order (the host's bin folder is added by the program).
void tsrnAddSupportPath(const std::string& dir);
void tsrnClearSupportPaths();
const std::vector<std::string>& tsrnSupportPaths();
bool tsrnFindOnSupportPath(const std::string& fileName, std::string& found);
