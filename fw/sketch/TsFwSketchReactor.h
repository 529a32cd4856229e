#pragma once
// The sketch's reactor on its host entities and its constraint group: it
// hands copies, edits and erasures of those entities to the sketch, and puts
// back at the end of the command erasures the model cannot take now.
//
// Only undo and id translation carry the sketch reference: a reactor read
// from a drawing file ignores everything until the sketch plants a new one.
#include "app/FwRxClass.h"

#include <tsdb/TdsName.h>
#include <tsme/DbRef.h>
#include <tsme/KlvxReactor.h>

class TsFwConstrainedSketch;

class TsFwSketchReactor : public KlvxReactor {
    FW_DECLARE_MEMBERS(TsFwSketchReactor);

    TsFwSketchReactor() = default;
    explicit TsFwSketchReactor(const DbRef<TsFwConstrainedSketch>& sketch) : mSketch(sketch.id()) {}
    ~TsFwSketchReactor() override = default;

    const TsDbObjectId& sketchId() const { return mSketch; }
    // A reactor read from a file listens for the sketch again (open for write).
    void setSketch(const TsDbObjectId& sketch);

    void copied(const TsDbObject* obj, const TsDbObject* copy) override;
    void erased(const TsDbObject* obj, bool erasing = true) override;
    void modified(const TsDbObject* obj) override;
    void transactionEnding(const TsDbObject* obj) override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    // A transaction is open and the reactor knows its sketch.
    bool listening(const TsDbObject* obj) const;

    TsDbObjectId mSketch;
};

// Erases the object again when the current command ends (an unerase the
// sketch cannot follow).
void keepObjectErased(const TsDbObjectId& id);
// Unerases the object when the current command ends.
void queueObjectUnerase(const TsDbObjectId& id);
// Erases the host entity given up by a sketch record, while the document
// lets sketch records erase their entities; during an insertion the clone is
// erased when the deep clone ends instead.
void autoEraseSketchEntity(const TdsName name);
// Records a pair for the end of the deep clone (the second, or else the
// clone of the first, is erased then; TsFwEditorReactor::addDeepClonePair).
void addDeepClonePair(const TsDbObjectId& first, const TsDbObjectId& second);
// The document's switch for erasing the host entities of removed sketch records.
void blockSketchGeomAutoErase();
void enableSketchGeomAutoErase();
