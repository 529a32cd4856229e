#pragma once
#include <tsdb/TsDbObjectId.h>

#include <functional>
#include <utility>

class TsDbDatabase;

// Work queued for the end of the current host command, or of the current deep
// clone. A queued callback runs once, in queue order, when the outermost
// running command ends (a nested command's end leaves it queued); callbacks
// queued while the queue runs wait for the next end.
void processAtEndOfCommand(std::function<void()> callback);
void processAtEndOfDeepClone(std::function<void()> callback);

// Runs the queues (the engine's editor reactor calls them at the host's
// command end and deep-clone end); answer how many callbacks ran.
int tsmeRunEndOfCommandQueue();
int tsmeRunEndOfDeepCloneQueue();
int tsmePendingEndOfCommand();
int tsmePendingEndOfDeepClone();
// Attaches the engine's reactor to the host's editor (idempotent).
void tsmeWatchHostEditor();

// The engine's own editor reactor, as the modules reach its queue.
class TsMeInternalEditorReactor {
public:
    static void processAtEndOfCommand(std::function<void()> callback) { ::processAtEndOfCommand(std::move(callback)); }
    // Commands running now, nested ones counted (as the engine's reactor saw them start).
    static int commandDepth();

    // Whether an in-place edit of a part of `db`, reached through `path` (the
    // part first), may begin: every veto a module added is asked in turn.
    // `refused` is set when one refuses and cleared when none does.
    using InPlaceEditVeto = std::function<bool(TsDbDatabase* db, const TsDbObjectIdArray& path)>;
    static void queryInPlaceEdit(TsDbDatabase* db, const TsDbObjectIdArray& path, bool& refused);
    // A handle for removeInPlaceEditVeto.
    static int addInPlaceEditVeto(InPlaceEditVeto veto);
    static void removeInPlaceEditVeto(int handle);

    // Whether the command running now (the innermost) is the host's command
    // that brings back what the last erase took ("OOPS").
    static bool isOOPScommand();
    // An object that the running command un-erases stays erased: it is erased
    // again when the outermost command ends, within that command's undo step.
    // A null id, or an object erased again by then, is left alone.
    static void keepObjectErased(const TsDbObjectId& id);
};
