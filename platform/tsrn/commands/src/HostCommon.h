#pragma once
// Helpers shared by the host's own commands.
#include <tsrn/TsRnCodes.h>

#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGePoint3d.h>

#include <string>
#include <vector>

class TsApDocument;
class TsDbDatabase;
class TsDbEntity;

namespace HostCmd {

// The current drawing, or null after a failure message ("no drawing is open").
TsDbDatabase* requireDatabase();
TsApDocument* requireDocument();
// Appends an entity to the current space (model space) of db; the database owns it.
// Null id (with a failure) when that is refused.
TsDbObjectId appendEntity(TsDbDatabase* db, TsDbEntity* entity);
// Asks for objects ("Select objects: " until Enter). False after a cancel (cancelled
// set) or a failure; an empty selection prints "Nothing selected." and gives false.
bool selectObjects(std::vector<TsDbObjectId>& ids, bool* cancelled = nullptr);
// A point prompt; TSRT_NORM with p, TSRT_NONE, TSRT_KWORD, TSRT_CANCEL, TSRT_ERROR.
int getPoint(const char* prompt, TsGePoint3d& p, const TsGePoint3d* base = nullptr);
// Ends the command in failure with a message on the command line.
void fail(const std::string& message);
// Yes/No prompt with a default; returns true for yes. cancelled set on a cancel.
bool askYesNo(const char* prompt, bool defaultYes, bool* cancelled, bool* failed);
// Asks for one of the keywords (spaced, as tsedInitGet takes them); Enter gives
// defaultOption. The option in upper case, or false after a cancel or an error.
bool askOption(const char* keywords, const char* prompt, const char* defaultOption, std::string& option);
// The remembered erased set of the last ERASE (for OOPS).
std::vector<TsDbObjectId>& lastErased();

void registerDrawCommands();
void registerSolidCommands();
void registerEditCommands();
void registerFileCommands();
void registerUndoCommands();
void registerXrefCommands();
void registerPictureCommands();
void registerLayoutCommands();
void registerTransmittalCommands();
void registerDisplayCommands();
void registerDimensionCommands();
// Forgets the UCS history of "UCS Previous".
void resetDisplayCommands();

} // namespace HostCmd
