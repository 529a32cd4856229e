#pragma once
// Upkeep of the hole-note templates of older drawings: drawings before 6.0.0.15
// keep their own templates, which go to the note standard of the drawing's
// drafting standard once the command (or deep clone) that read the drawing ends.
#include "depmgr/FwStatus.h"

#include <tsdb/TsDbObjectId.h>

#include <string>

class TsDbDatabase;
class TsDbObject;
class FwHoleNoteTemplateMgr;
class FwHoleNoteTemplateMgrName;

namespace FwHoleNote {

// Whether the configuration asks for the migration ("Annotations",
// "MigrateHolenoteTemplates": absent or 1).
bool migrationWanted();
// Queues the migration of the drawing's templates for the end of the current command.
void queueTemplateMigration(TsDbDatabase* db);
// Runs what is queued (the end of a command); answers how many drawings were handled.
int runQueuedMigrations();
// The drawings queued and not yet handled.
int queuedMigrations();

// The templates after the six standard ones, as the note standard takes them: each
// kind (1 drilled, 2 counterbore, 3 countersink) the template's codes allow. 5000 when
// the drawing has no note standard to take them.
Fw::Status migrateHoleNoteTemplates(FwHoleNoteTemplateMgr* mgr);
// Whether a template with this text goes to the note standard for that hole kind.
bool migratesForKind(const std::string& text, int holeKind);
// The template as the note standard's formula text ("=" and "<Hole:DIA>" variables).
std::string buildHoleNoteDimstyleText(const std::string& templateText, const std::string& styleName);

} // namespace FwHoleNote

// The end-of-command step of one drawing: finds its manager (the repository entry
// itself or its name object) and migrates. Always 0; a failure is printed.
int onMigrateHoleNoteTemplates(TsDbDatabase* db);
// The object as a name object, or null for another class.
FwHoleNoteTemplateMgrName* castToTemplateMgrName(TsDbObject* object);
