#pragma once
// Names of the commands behind each undo step of a drawing, so that UNDO and REDO can
// say what they took back. Kept in step with the database's own step count.
#include <string>
#include <vector>

class TsDbDatabase;

namespace TsRnUndoNames {

// A command that made a new undo step in db (redo names are dropped: a new step ends
// what could be redone).
void recorded(TsDbDatabase* db, const std::string& command);
// n steps were undone (the newest names move to the redo list); returns them, newest first.
std::vector<std::string> undone(TsDbDatabase* db, int n);
// n steps were redone; returns their names, oldest first.
std::vector<std::string> redone(TsDbDatabase* db, int n);
void forget(TsDbDatabase* db);

} // namespace TsRnUndoNames
