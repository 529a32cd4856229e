/*
 * Keeps a list of restore functions and runs them, in the order they were installed, each time the
 * editor reports a drawing open. The first installation creates the reactor that holds the list
 * and registers it with the editor. For the objects themselves, tskdRestoreEach opens a list of
 * ids for write and passes over those that do not open.
 */
#include "TsKdRestore.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbObject.h>
#include <tsrn/TsEditorReactor.h>

#include <algorithm>

namespace {

class RestoreSteps : public TsEditorReactor {
public:
    void openComplete(TsDbDatabase* db) override
    {
        for (auto* step : mSteps)
            step(db);
    }
    void add(void (*restore)(TsDbDatabase*))
    {
        if (std::find(mSteps.begin(), mSteps.end(), restore) == mSteps.end())
            mSteps.push_back(restore);
    }

private:
    std::vector<void (*)(TsDbDatabase*)> mSteps;
};

// Lives for the process, as the host's reactor list does (made first, so that it
// outlives this).
RestoreSteps& steps()
{
    TsEditor& editor = TsEditor::instance();
    static struct Installed {
        RestoreSteps steps;
        TsEditor& editor;
        explicit Installed(TsEditor& e) : editor(e) { editor.addReactor(&steps); }
        ~Installed() { editor.removeReactor(&steps); }
    } installed(editor);
    return installed.steps;
}

} // namespace

void tskdRestoreWhenOpen(void (*restore)(TsDbDatabase*))
{
    if (restore != nullptr)
        steps().add(restore);
}

void tskdRestoreEach(TsDbDatabase* db, const std::vector<TsDbObjectId>& ids, void (*each)(TsDbObject*))
{
    if (db == nullptr || ids.empty())
        return;
    const bool recording = db->undoRecording();
    const bool modified = db->isDbModified();
    db->setUndoRecording(false);
    for (const TsDbObjectId& id : ids) {
        TsDbObject* object = nullptr;
        if (tsdbOpenObject(object, id, TsDb::kForWrite) != Tsrn::eOk)
            continue;
        // `each` must leave the object open, since it is closed right after.
        each(object);
        object->close();
    }
    db->setUndoRecording(recording);
    // Put back last, since work on objects open for write may mark the drawing modified.
    db->setDbModified(modified);
}
