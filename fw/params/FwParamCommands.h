#pragma once
// The parameters command's operations as the command front end calls them, on
// the current document's drawing. `local` nonzero works on the active part's
// scope, else on the global one. Each answers the status of the operation;
// a failure with an alert text shows it (processErrorStatus).
#include <cstdint>
#include <string>

std::int32_t kvParamList(int local);
std::int32_t kvParamNew(const char* name, const char* expression, const char* comment, int local);
std::int32_t kvParamEdit(const char* name, const char* expression, int local);
std::int32_t kvParamRename(const char* name, const char* newName, int local);
std::int32_t kvParamComment(const char* name, const char* comment, int local);
std::int32_t kvParamDelete(const char* name, int local);
std::int32_t kvParamExport(const char* path);
std::int32_t kvParamImport(const char* path);
std::int32_t kvParamLink(const char* path);
std::int32_t kvParamUnlink();
// The cycle that giving the parameter `name` the expression would close, as the
// names it runs through ("pa -> pb -> pa"); empty when it closes none.
std::string kvParamCycle(const char* name, const char* expression, int local);

// Design tables (the front end's KVTABLE): `local` nonzero works on the active
// part's table, else on the global parameters' one. `content` of a new part
// table: 1 parameters, 2 features, 3 both.
std::int32_t kvTableLink(const char* path, int local, int content);
std::int32_t kvTableCreate(const char* path, int local, int content);
// Prints the versions, the active one and a recorded conflict.
std::int32_t kvTableList(int local);
std::int32_t kvTableActivate(const char* version, int local);
std::int32_t kvTableUpdate(int local);
std::int32_t kvTableUnlink(int local);
// The active part's one-section table gains the other kind of section on the same sheet.
std::int32_t kvTableAppend();
