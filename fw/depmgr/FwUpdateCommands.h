#pragma once
// The entry points that bring the model up to date: each commits the work done
// so far, runs the dependency manager's update, and on failure aborts the
// engine transaction (the drawing returns to its state before the update) and
// explains the failure.
class TsDbDatabase;
class TsDbObjectId;
class TsFwDepMgr;
class TsFwUpdateFailureInfo;

namespace FwUpdateCommands {

// The manager of the current document's working database, open for write
// until release() (null when the drawing has none).
TsFwDepMgr* openCurrentDepMgr();
void release(TsFwDepMgr* mgr);
// Commits the current engine transaction of the current document and opens a
// new one; abort undoes the current one instead.
void commitTransaction();
void abortTransaction();
// Explains a failed update from its first failure.
void handleUpdateFailure(const TsFwUpdateFailureInfo& info);
// The update command ("KVUPDATE"): silent suppresses the failure reports.
void runUpdateCommand(int silent);
// After an update that went through: the application message `id` (else the
// fallback) when the model is stable; when features failed on the way (the model
// is left in the failure state), that is said instead, silent or not.
void reportUpdateDone(unsigned id, const char* fallback);
// A compute that leaves the model valid but not as asked (a cut that removes
// nothing) tells it on the command line and notes it: the next reportUpdateDone
// says the update gave warnings in place of its message. An update command clears
// the notes as it starts.
void noteComputeWarning();
void clearComputeWarnings();
// While one lives, such a compute fails instead: the commands that make or change
// a feature hold one, so that the feature is told and undone, not kept.
class StrictComputeScope {
public:
    StrictComputeScope();
    ~StrictComputeScope();
    StrictComputeScope(const StrictComputeScope&) = delete;
    StrictComputeScope& operator=(const StrictComputeScope&) = delete;
};
bool isComputeStrict();
// The internal interface's update; 0 or 1000.
int internalUpdate(bool updateAll, int resetParts, int report, bool eraseFailed);
// Computes a parameter on its own: 0, 1000 when the compute fails, 1008 when
// the object is not a parameter.
int computeParameter(const TsDbObjectId& param);
// Whether the drawing's manager (null: the current one) runs a trial update.
int isInTransientUpdateState(TsDbDatabase* db);

} // namespace FwUpdateCommands
