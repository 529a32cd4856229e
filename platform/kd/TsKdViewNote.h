#pragma once
// A note of a drawing view: an annotation that a modelling module derives to
// describe model geometry shown in the view (its own text and leader entities on
// the view's layout). The base keeps the view, the note's location on the sheet
// and its hidden-by-suppression and visible flags; the drawing manager asks each
// note of a view to update after the view is projected again. Notes are kept in
// the drawing's dictionary "TSKD_VIEWNOTES". The base has no geometric attach
// reference of its own: its attach point fails and a derived note finds its point.
#include <tsdb/TsDbObject.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <string>
#include <vector>

class TsDbDatabase;
class TsDbIdMapping;

class TsKdViewNote : public TsDbObject {
    TSRX_DECLARE_MEMBERS(TsKdViewNote);

    TsKdViewNote() = default;
    explicit TsKdViewNote(const TsDbObjectId& view) : mView(view) {}
    ~TsKdViewNote() override;

    TsDbObjectId getView() const { return mView; }
    // The note's base location on the sheet.
    TsGePoint3d location() const { return mLocation; }
    void setLocation(const TsGePoint3d& p);
    bool isHiddenBySuppression() const { return mHiddenBySuppression; }
    void setHiddenBySuppression(bool on);
    bool isVisible() const { return mVisible; }
    void setVisibleFlag(bool on);
    // Whether the note's model geometry is excluded from the view (never, in the stand-in).
    virtual bool isExcluded() const { return false; }

    // The point the note describes, on the sheet; TsMe::eFail without an attach reference.
    virtual int getAttachPoint(TsGePoint3d& p) const;
    // Brings the note up to date with the model (the matrix is the view's change, unused
    // by most notes); TsMe::eOk or the note's own status.
    virtual int update(const TsGeMatrix3d* xform);
    virtual int move(const TsGeVector3d& v);
    // Moves what the note draws by v while it stays on the point it describes (the
    // base location stays); the base moves as move does.
    virtual int constrainedMove(const TsGeVector3d& v);
    virtual int hideSuppress(bool hide);
    virtual int setVisibility(bool visible);
    // Whether the host entity is one of the note's own.
    virtual bool contains(const TsDbObjectId& entity) const;
    // The drawing the note was read from is open as a document (open for write, undo
    // not recorded): the note takes up what it does not file. The base does nothing.
    virtual void postRestore() {}

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    TsDbObjectId mView;
    TsGePoint3d mLocation;
    bool mHiddenBySuppression = false;
    bool mVisible = true;
};

// Adds the note to the drawing's notes (it is then open for write: the caller closes
// it); TsMe::eFail with the reason when it cannot be (the note is deleted).
int tskdAddViewNote(TsDbDatabase* database, TsKdViewNote* note, TsDbObjectId& id, std::string& why);
// The notes of a view (every note of the drawing for a null view), in the order made;
// erased notes are left out.
std::vector<TsDbObjectId> tskdViewNotes(TsDbDatabase* database, const TsDbObjectId& view);
// The note one of whose own entities is `entity` (null when none is).
TsDbObjectId tskdViewNoteOf(TsDbDatabase* database, const TsDbObjectId& entity);
// Asks every note of the view to update; answers how many failed, each with its handle
// and status in `failed`.
int tskdUpdateViewNotes(TsDbDatabase* database, const TsDbObjectId& view, std::vector<std::string>& failed);
// Before a note wblock-clones one of its own entities into another drawing: the
// entity's layout (model or paper space) maps onto its counterpart there, so the
// entity lands on the same kind of layout (a layout already mapped stays so).
void tskdMapEntityLayout(const TsDbObjectId& entity, TsDbIdMapping& idMap);
