#pragma once
// A hole note: a note of a drawing view describing one hole with a multi-line
// text made from the drawing's template for the hole's kind, and a leader from
// the hole's rim (as the view shows it) to a landing point with a short hook.
// The note owns the two host entities on the view's layout and writes them again
// whenever the view is updated, so the text follows the hole. A note whose hole
// is gone stays, marked (its text as it was), and says so at each update; a note
// whose text the person edited keeps that text and moves only its leader.
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"

#include <kd/TsKdViewNote.h>
#include <tsme/DbRef.h>

#include <cstdint>
#include <string>

class TsFwHoleFeat;
class TsKdDwgView;
struct FwHoleNoteFragment;

// Values of the hole a note shows.
struct TsFwHolenoteHoleParameters {
    double diameter = 0, depth = 0, drillPointAngle = 0, counterDiameter = 0, counterDepth = 0, counterAngle = 0,
           tapDepth = 0, tapMajorDiameter = 0;
};

class TsFwHoleNote : public TsKdViewNote {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwHoleNote);

    enum AlignmentType : std::uint8_t {
        kFirstLine = 0,
        kMiddle = 1,
        kLastLine = 2
    };
    // Bits of the flags.
    static constexpr std::uint8_t kTextFollows = 0x1;
    static constexpr std::uint8_t kLeaderWanted = 0x2;
    static constexpr std::uint8_t kPlainFormat = 0x4;
    // The hole is gone: the note stays with its last text and says so.
    static constexpr std::uint8_t kHoleLost = 0x8;
    static constexpr int kNoHole = 7000;

    TsFwHoleNote() = default;
    TsFwHoleNote(const TsDbObjectId& view, const TsDbObjectId& hole, AlignmentType alignment, int legacyFormat);
    ~TsFwHoleNote() override;

    // Picks the template (by the hole's kind and termination when index is -1), makes
    // the text and leader with the first update. 5000 when there is no template.
    Fw::Status makeEnts(const TsGePoint3d& point, long index);
    int update(const TsGeMatrix3d* xform) override;
    // The reactor's quiet update: no redraws while it runs.
    int reactiveUpdate();
    int getAttachPoint(TsGePoint3d& p) const override;
    int move(const TsGeVector3d& v) override;
    // Moves the text and the landing point by v (the arrow stays on the hole) and
    // updates the note; the leader is hidden meanwhile and gets its visibility back.
    // A vector that is not finite changes nothing (5000).
    int constrainedMove(const TsGeVector3d& v) override;
    // Moves the valid leader and text by v.
    int moveEntities(const TsGeVector3d& v);
    int hideSuppress(bool hide) override;
    int setVisibility(bool visible) override;
    bool contains(const TsDbObjectId& entity) const override;
    // Converts the note into a note of the symbol library in the block of its text
    // (the text from the note standard's template for the hole's kind, else the note's
    // template as formula text; the leader from the hole's rim to the landing point).
    // The hole note stays. 80 for an erased note or one without text, 5000 without a
    // drafting standard, a host status when the new note cannot be added.
    int migrate(TsDbObjectId& newNote);
    static constexpr int kNotConvertible = 80;
    // Read from a drawing: an older drawing's template name becomes the index, a note
    // without its text is erased, an older note takes its hole's kind and termination
    // and its flags, and the note takes the reactor on its text that serves it (a
    // drawing written from another carries none: one is made).
    void postRestore() override;

    // A cylinder of this radius that the hole made shows among the view's curves.
    // A sectioned view asked outside its update (its curves then name faces of a
    // cut copy that is gone) cannot tell and answers true.
    bool isHoleDisplayedInView(double radius) const;

    Fw::Status setDimstyle(const TsDbObjectId& id);
    Fw::Status setDimstyle(const std::string& name);
    // The person edited the text: it no longer follows the hole.
    void disableTextUpdates();
    // The text erased erases the note; the leader erased is not made again.
    void entityErased(const TsDbObjectId& id);

    // Writes the text from the template and the hole's values (5000 on failure, the
    // text as it was and the reason printed).
    Fw::Status generateText();
    Fw::Status computeHoleParameterValues(TsFwHolenoteHoleParameters& out) const;
    // A value formatted as the dimension style formats dimensions: 3 for a negative
    // value or a value the style cannot print, 6 when no dimension can be made.
    int generateDimensionSubstring(double value, const FwHoleNoteFragment& fragment, std::string& out) const;
    // Leader vertices: arrow point, landing point, end of the hook.
    Fw::Status computeLeaderPoints(TsGePoint3d& p1, TsGePoint3d& p2, TsGePoint3d& p3) const;
    TsGeVector3d calculateHookVector(int withTextGap) const;
    TsGeVector3d calculateJustificationDelta(AlignmentType a) const;
    int countMTextLines() const;

    TsDbObjectId holeId() const { return mHole; }
    TsDbObjectId mtextId() const { return mText; }
    TsDbObjectId leaderId() const { return mLeader; }
    TsDbObjectId dimstyleId() const { return mDimStyle; }
    long getIndex() const { return mIndex; }
    void setIndex(long index);
    std::uint8_t flags() const { return mFlags; }
    bool holeLost() const { return (mFlags & kHoleLost) != 0; }
    TsGePoint3d landingPoint() const { return mLanding; }
    TsGePoint3d holePoint() const { return mHolePoint; }
    AlignmentType alignment() const { return mAlignment; }
    bool validMText() const;
    bool validLeader() const;
    // The text as a person reads it (colour and alignment codes left out); empty without one.
    std::string readableText() const;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus subErase(bool erasing) override;
    // Ends the reactor's view of the note's own update.
    Tsrn::ErrorStatus subClose() override;
    // A note whose text is gone gets it made again while it follows its hole, and is
    // erased when the text was the person's own; a note without a dimension style
    // takes the drawing's current one.
    void audit(TsDbAuditInfo* info) override;
    // A copy takes copies of the text and the leader along and watches them with a
    // reactor of its own. Nothing is copied while the drawing forbids copies of view
    // objects (clone null, eOk).
    Tsrn::ErrorStatus deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                int isPrimary) const override;
    // Into another drawing: the text and leader onto the counterpart of their layout,
    // then the hole when its part went along; otherwise the note arrives without it
    // (marked at its first update).
    Tsrn::ErrorStatus wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                  int isPrimary) const override;

private:
    Fw::Status updateText();
    Fw::Status updateLeader();
    Fw::Status setMTextJustification(const TsGePoint3d& hole, const TsGePoint3d& landing);
    // Attaches the note's reactor (made on first use) to the text and the leader.
    void attachReactors();
    // A note without its reactor (read from a drawing, written into another) takes the
    // one on its text that serves it, or gets one.
    void adoptReactor();
    // Gives a copy its own reactor on the clones of the text and leader, which came
    // with this note's reactor.
    void watchClonedEntities(TsFwHoleNote* copy, TsDbIdMapping& idMap) const;
    void dropReactor();
    // A drawing before 1.0.0.10 named the template: the index of that name among the
    // manager's names as read (-1 when absent or without a manager).
    void resolveOldTemplateName();
    DbRef<TsKdDwgView> openView() const;
    double styleTextHeight() const;

    // The reactor watching the text and leader; not filed (the reactor knows its note).
    TsDbObjectId mReactor;
    TsGePoint3d mHolePoint;
    bool mDrawEnabled = true;
    TsDbObjectId mHole;
    TsDbObjectId mText;
    TsGePoint3d mTextPoint;
    std::uint8_t mFlags = kTextFollows | kLeaderWanted | kPlainFormat;
    TsDbObjectId mLeader;
    TsGePoint3d mLanding;
    TsDbObjectId mDimStyle;
    std::int32_t mIndex = -1;
    std::uint32_t mCachedKind = 0;
    std::uint32_t mCachedTermination = 0;
    AlignmentType mAlignment = kMiddle;
    // A drawing before 1.0.0.10 names the template; resolved after reading.
    std::string mOldTemplateName;
};
