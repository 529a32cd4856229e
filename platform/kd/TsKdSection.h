#pragma once
// A section view's record in the drawing: the view it belongs to, its
// section type and the symbol (a host entity) that marks the cut in the
// parent view. Modelling modules derive their sections from it and call its
// erase and clone first. When a sectioned view is projected, the library asks
// the section for its cut-line wire and cuts copies of the view's bodies with
// tool bodies made from it (TsKdSectionCut.h); a section may cut on its own
// (applyToolBodiesToBlankBodies).
#include <tsdb/TsDbObject.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <cstdint>
#include <string>
#include <vector>

class BODY;
class TsDbDatabase;
class TsKdDwgView;

class TsKdSection : public TsDbObject {
    TSRX_DECLARE_MEMBERS(TsKdSection);

    // Section type numbers the factories and sections answer.
    enum Type : int {
        kOffset = 3,
        kAligned = 4,
        kBreakout = 5,
        kRadial = 6,
        kRadialCutLine = 7,
        kRadialWorkPlane = 8
    };
    // What a cut answers: done, or the cut failed and the view shows its bodies uncut.
    static constexpr int kCutOk = 0;
    static constexpr int kCutFailed = 7000;

    TsKdSection() = default;
    TsKdSection(const TsDbObjectId& view, std::int32_t flag) : mView(view), mFlag(flag) {}
    ~TsKdSection() override;

    TsDbObjectId getView() const { return mView; }
    // The view's parent (null when the view does not open or has none).
    TsDbObjectId getParentView() const;
    std::int32_t flag() const { return mFlag; }
    // The host entity that marks the cut; null when none was set.
    TsDbObjectId sectionSymbol() const { return mSymbol; }
    void setSectionSymbol(const TsDbObjectId& symbol);
    // The label of the symbol and of the view ("A" for the drawing's first section).
    const std::string& label() const { return mLabel; }
    void setLabel(const std::string& label);
    // A half section: the tool removes the viewer's side of the cut only on the
    // cut line's start side of the plane through its middle, square to it.
    void setHalfCut(bool on);
    // The side the viewer of the section view stands on (model space), against
    // the view's direction; set by the flip question.
    TsGeVector3d sideVector() const { return mSide; }
    void setSideVector(const TsGeVector3d& side);

    // The section's own operations (the library's defaults unless a module overrides).
    virtual bool isHalfCut() const { return mHalf; }
    virtual int sectionType() const { return 0; }
    // The cut line's wire in model space (a new body the caller deletes), or null.
    virtual BODY* getCutLineWireBody() const { return nullptr; }
    // Whether a paper-space cut line still suits the view (true without one).
    virtual bool hasValidCutline() const { return true; }
    // Whether the section cuts along a line drawn over the parent view (which follows
    // that view) rather than one of the model.
    virtual bool usesPSpaceCutline() const { return false; }
    // Cuts the blank bodies (model space, the view's copies) for the view; kCutOk,
    // or kCutFailed with `why` (the blanks are then as they were). The library's own
    // cut sweeps the cut-line wire along the parent view's direction (TsKdSectionCut.h).
    virtual int applyToolBodiesToBlankBodies(const TsKdDwgView& view, std::vector<BODY*>& blanks,
                                             std::string& why) const;
    // The person edits the section's symbol: true when the section took the edit
    // over (the symbol's own edit then does not run); the library's own: false.
    virtual bool editSectionSymbol() { return false; }
    // The symbol in the parent view; the library's own draws none (eOk).
    virtual Tsrn::ErrorStatus createSectionSymbol() { return Tsrn::eOk; }
    virtual Tsrn::ErrorStatus updateSectionSymbol() { return Tsrn::eOk; }
    // The block references through which the cut part is reached, outermost
    // first (the part itself left out); the base cuts no part: empty.
    virtual void getPartBlockRefPath(std::vector<TsDbObjectId>& path) const { path.clear(); }
    // An unfolding section turns the cut near a point of its cut line into the view
    // plane before projection: the turn there (the identity for a section that
    // does not unfold), the normal of the cut there (zero when the point is on no
    // part of the cut line), and whether the turns have been worked out.
    virtual TsGeMatrix3d getSectionRotation(const TsGePoint3d&) const { return TsGeMatrix3d::kIdentity; }
    virtual TsGeVector3d getSectionNormal(const TsGePoint3d&) const { return TsGeVector3d(); }
    virtual bool sectionRotationValid() const { return false; }
    // The frame the cut line is seen in: its z axis is the direction the cut line is
    // swept along into the tool. The library's own: the parent view's axes (z toward
    // its viewer); the identity for a view without a parent. A module's section of
    // a base view answers its cut line's sketch plane.
    virtual TsGeMatrix3d getParentViewTrans() const;
    // The section on the command line: its handle, type, label and view; a
    // module's section adds its own line after it.
    virtual void list() const;
    // Once the drawing it was read from is open (tskdPostRestoreSections): what an
    // older drawing filed is brought up to date. The library's own does nothing.
    virtual void postRestore() {}

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    // The symbol goes (and comes back) with the section.
    Tsrn::ErrorStatus subErase(bool erasing) override;
    // Whether a wblock clone of this section is to be made: cloning is on for its
    // drawing and the section is not in the map yet.
    bool wblockCloneWanted(TsDbIdMapping& idMap) const;

private:
    TsDbObjectId mView;
    std::int32_t mFlag = 0;
    TsDbObjectId mSymbol;
    std::string mLabel;
    bool mHalf = false;
    TsGeVector3d mSide;
};

// Whether the view's section turns its cut into the view plane (an aligned
// section whose turns are worked out); false for a view without a section.
bool tskdViewHasUnfoldingSection(const TsDbObjectId& view);

// Runs postRestore of every section of a drawing just opened, as no step of the
// person's (no undo recorded, the drawing's modified state kept).
void tskdPostRestoreSections(TsDbDatabase* database);

// Whether objects of drawing views may be deep-cloned within `database`
// (true unless switched off for it with tskdSetDeepCloneValid).
bool tskdDeepCloneIsValid(const TsDbDatabase* database);
void tskdSetDeepCloneValid(const TsDbDatabase* database, bool valid);

// "KVSECTIONCOPY" of the drawing manager for `database`: nonzero (the
// default) gives a cloned section its own copy of the sketch it is cut along,
// 0 lets the clone share it. Kept per open drawing, not filed.
int tskdSectionCopy(const TsDbDatabase* database);
void tskdSetSectionCopy(const TsDbDatabase* database, int value);
