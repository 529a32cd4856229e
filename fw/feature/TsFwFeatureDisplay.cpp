/*
 * Ties a drawing entity to the feature it pictures. The entity holds a reference to the feature
 * and an erase flag, and it passes visibility changes on to the application and host erases on to
 * the feature's part. subErase settles a host erase from the flag, the undo state, the current
 * selection and the part's command state, in that order of tests. Filing adds the feature
 * reference to the base entity's data for file and undo filers, and the geometry queries answer
 * just what a dependent graphic needs.
 */
#include "feature/TsFwFeatureDisplay.h"

#include "feature/FwFeatureIdUtil.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "app/TsFwEditorReactor.h"
#include "app/msgfile/MessageFile.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/entities/TsDbPoint.h>
#include <tsdb/entities/TsGiRecordingDraw.h>
#include <tsme/TsMeDatabaseMgr.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>

#include <algorithm>
#include <string>
#include <vector>

FW_DEFINE_RUNTIME(TsFwFeatureDisplay, TsDbEntity);

namespace {
constexpr std::uint32_t kAttributeFlag = 0x40;
constexpr int kExpertNoQuestions = 5;

// How the host command running now treats a display of the part.
enum class SelectionVerdict { kWholePart = 1, kDisplayAlone = 2, kOtherEntity = 3, kNoSelection = 4 };

// Both dwgOutFields and dwgInFields ask this, so the reference is read exactly where it was
// written. If one side changed alone, the fields after it would be read out of step.
bool filesFeature(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}

int expertLevel()
{
    // A variable that cannot be read, or is not a short, counts as level 0, so the question is
    // asked.
    resbuf rb{};
    if (tsedGetVar("EXPERT", &rb) != TSRT_NORM)
        return 0;
    return rb.restype == TSRT_SHORT ? rb.resval.rint : 0;
}

// The part's answer for the display: the display itself in the current selection
// asks for the whole part; the part's command state lets it go alone; otherwise
// the entity of the part that the selection holds comes back in `other`.
SelectionVerdict selectionVerdict(const TsFwPart& part, const TsDbObjectId& display, TsDbObjectId& other)
{
    std::vector<TsDbObjectId> ids;
    if (tsedGetCurrentSelectionSet(ids) != Tsrn::eOk)
        return SelectionVerdict::kNoSelection;
    // This comes before the ids are looked at, so while the erase state is set even a selected
    // display goes alone. Without a selection set the state is not consulted.
    if (part.getCommandState(TsFwPart::kErase))
        return SelectionVerdict::kDisplayAlone;
    bool self = false;
    for (const TsDbObjectId& id : ids) {
        // The part in the selection settles the matter at once, even after the display was found:
        // a selection of display, then part, gives kOtherEntity with the part in `other`.
        if (id == part.objectId()) {
            other = id;
            return SelectionVerdict::kOtherEntity;
        }
        if (id == display) {
            other = id;
            self = true;
            continue;
        }
        // Once the display itself is found, just the part could still change the answer, so the
        // remaining ids are compared but not opened.
        if (self)
            continue;
        // An id that does not open as a display is passed over. The feature's id is taken before
        // the display is closed, and the loop goes on after a match because the part may still
        // follow; the last match stays in `other`.
        TsFwFeatureDisplay* d = nullptr;
        if (tsdbOpenObject(d, id, TsDb::kForRead) == Tsrn::eOk) {
            DbRef__TsFwFeature f(d->feature().id());
            d->close();
            if (f.open(TsDb::kForRead) == Tsrn::eOk && f->part().id() == part.objectId())
                other = id;
        }
    }
    // `other` may still be null here, when nothing in the selection belongs to the part; subErase
    // tests for that.
    return self ? SelectionVerdict::kWholePart : SelectionVerdict::kOtherEntity;
}

// Asks whether to erase the whole part; Enter takes "Yes", cancelling answers "No".
bool confirmPartErase()
{
    if (expertLevel() >= kExpertNoQuestions)
        return true;
    // With no flags set, an empty answer is accepted and comes back as a code other than
    // TSRT_NORM, which the return below counts as a yes.
    tsedInitGet(0, messageOrDefault("Yes No", 65, 1));
    char answer[133] = {};
    const int rc = tsedGetKword(
        messageOrDefault("\nErasing a work feature will erase the entire part. Continue ? <Yes>/No: ", 65, 2),
        answer);
    if (rc == TSRT_CANCEL)
        return false;
    return rc != TSRT_NORM || std::string(answer) != "No";
}
} // namespace

TsFwFeatureDisplay::TsFwFeatureDisplay(const DbRef__TsFwFeature& feature, int visible) : mFeature(feature)
{
    if (!visible)
        setVisibility(TsDb::kInvisible);
}

// The base is default-constructed, so a copy made this way takes the reference and the erase flag
// but none of the source's entity properties. copyFrom does the reverse: it copies the base data
// and the reference and leaves the flag.
TsFwFeatureDisplay::TsFwFeatureDisplay(const TsFwFeatureDisplay& other)
    : TsDbEntity(), mFeature(other.mFeature), mEraseProgrammatically(other.mEraseProgrammatically)
{
}

void TsFwFeatureDisplay::setFeature(const DbRef__TsFwFeature& feature)
{
    assertWriteEnabled();
    mFeature = feature;
}

void TsFwFeatureDisplay::setEraseProgrammatically(int on)
{
    assertWriteEnabled();
    mEraseProgrammatically = on;
}

void TsFwFeatureDisplay::refresh() { assertWriteEnabled(); }

void TsFwFeatureDisplay::makeVisible() { setShown(true); }
void TsFwFeatureDisplay::makeInvisible() { setShown(false); }

void TsFwFeatureDisplay::setShown(bool shown)
{
    // A sketched work point hides and shows itself; a feature whose class cannot be
    // told counts as one.
    const bool sketchedWorkPoint =
        !mFeature.isNull(1) && FwFeatureIds::featureIsKindOf(mFeature, "TsFwWorkPointSketch") != 0;
    // The display has to be open for write just in this branch. For a sketched work point it is
    // the feature that is opened for write, and the display's visibility is not set here.
    if (!sketchedWorkPoint) {
        assertWriteEnabled();
        setVisibility(shown ? TsDb::kVisible : TsDb::kInvisible);
    } else {
        DbRef__TsFwFeature f(mFeature.id(), TsDb::kForWrite);
        if (f.isOpen()) {
            if (shown)
                f->unblank();
            else
                f->blank();
        }
    }
    if (mFeature.isNull())
        return;
    // The part's id is fetched in a block of its own, so the feature's reference has ended before
    // the application is called. If the feature does not open, the application is still told, with
    // a null part id.
    TsDbObjectId part;
    {
        DbRef__TsFwFeature f(mFeature.id(), TsDb::kForRead);
        if (f.isOpen())
            part = f->part().id();
    }
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    if (!info)
        return;
    // This is a reference to the object held by the document info, not a local one, so it does not
    // close at the end of the method and must be released by hand after the call.
    DbRef<TsFwAppl>& appl = info->getHostAppl();
    if (appl.isNull(1) || appl.open(TsDb::kForRead) != Tsrn::eOk)
        return;
    appl->onFeatureModified(part, mFeature.id());
    appl.release();
}

Tsrn::ErrorStatus TsFwFeatureDisplay::copyFrom(const TsRxObject* other)
{
    TsDbEntity::copyFrom(other);
    if (const TsFwFeatureDisplay* d = TsFwFeatureDisplay::cast(other))
        mFeature = d->mFeature;
    return Tsrn::eOk;
}

std::uint32_t TsFwFeatureDisplay::setAttributes(TsGiDrawableTraits* traits) const
{
    return TsDbEntity::setAttributes(traits) | kAttributeFlag;
}

// Leaves the argument untouched and reports that there is no box, so a caller gathering extents
// gets nothing from a display.
Tsrn::ErrorStatus TsFwFeatureDisplay::getGeomExtents(TsDbExtents&) const { return Tsrn::eInvalidExtents; }

// Success with the arrays untouched means the display has no grips.
Tsrn::ErrorStatus TsFwFeatureDisplay::getGripPoints(std::vector<TsGePoint3d>&, std::vector<int>&,
                                                    std::vector<int>&) const
{
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsFwFeatureDisplay::drawnSnapPoints(TsDb::OsnapMode mode, const TsGePoint3d& pickPoint,
                                                      std::vector<TsGePoint3d>& snapPoints) const
{
    if (mode != TsDb::kOsModeNear)
        return Tsrn::eOk;
    TsGiRecordingDraw draw;
    // The display is drawn into a recorder and the snaps are taken from the recorded polylines, so
    // they follow whatever is really drawn; other primitives give none.
    draw.drawEntity(this);
    for (const TsGiPrimitive& prim : draw.primitives()) {
        if (prim.kind != TsGiPrimitive::kPolyline)
            continue;
        // Written as i + 1 < size because size() - 1 would wrap round for an empty polyline; with
        // no point or one point the loop does not run.
        for (std::size_t i = 0; i + 1 < prim.points.size(); ++i) {
            const TsGePoint3d& a = prim.points[i];
            const TsGeVector3d ab = prim.points[i + 1] - a;
            const double len2 = ab.dotProduct(ab);
            // Projects the pick onto the segment and keeps the result between its ends. From
            // (0,0,0) to (10,0,0), a pick at (4,3,0) gives 40 / 100 = 0.4 and the point (4,0,0); a
            // pick at x = 14 gives 1.4, cut to 1, the end point. A segment of zero length gives
            // its start instead of a division by zero.
            const double t = len2 > 0 ? std::clamp((pickPoint - a).dotProduct(ab) / len2, 0.0, 1.0) : 0.0;
            snapPoints.push_back(a + ab * t);
        }
    }
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsFwFeatureDisplay::getSubentPathsAtGsMarker(TsDb::SubentType, std::intptr_t gsMark,
                                                               const TsGePoint3d&, const TsGeMatrix3d&, int& numPaths,
                                                               TsDbFullSubentPath*& paths, int,
                                                               const TsDbObjectId*) const
{
    numPaths = 1;
    // The whole display answers as one edge carrying the marker it was given. The array is made
    // with new[] and passes to the caller.
    paths = new TsDbFullSubentPath[1]{TsDbFullSubentPath(objectId(), TsDb::kEdgeSubentType, gsMark)};
    return Tsrn::eOk;
}

TsDbEntity* TsFwFeatureDisplay::subentPtr(const TsDbFullSubentPath& path) const
{
    return path.subentId().type() == TsDb::kEdgeSubentType ? new TsDbPoint : nullptr;
}

Tsrn::ErrorStatus TsFwFeatureDisplay::deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                                int isPrimary) const
{
    // The kind of clone comes from the editor reactor, not from idMap. Success with a null clone
    // lets the host go on with the other objects.
    switch (TsFwEditorReactor::dcContext()) {
    case TsDb::kDcCopy:
    case TsDb::kDcBlock:
    case TsDb::kDcInsert:
    case TsDb::kDcObjects:
    case TsDb::kDcInsertCopy:
        return TsDbEntity::deepClone(owner, clone, idMap, isPrimary);
    default:
        // An explode, and the kinds of clone a display takes no part in, make no clone.
        clone = nullptr;
        return Tsrn::eOk;
    }
}

Tsrn::ErrorStatus TsFwFeatureDisplay::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsDbEntity::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filesFeature(filer))
        mFeature.dwgOutFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwFeatureDisplay::dwgInFields(TsDbDwgFiler* filer)
{
    // Refused before any field is read, and the status is set on the filer as well as returned, so
    // that the host keeps the object as a proxy.
    if (filer->filerType() == TsDb::kFileFiler && TsMeDatabaseMgr::isProxyState(database())) {
        filer->setFilerStatus(Tsrn::eMakeMeProxy);
        return Tsrn::eMakeMeProxy;
    }
    const Tsrn::ErrorStatus es = TsDbEntity::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filesFeature(filer))
        mFeature.dwgInFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwFeatureDisplay::dxfOutFields(TsDbDxfFiler* filer) const
{
    // Bag filers get the base entity's data without the feature reference; other DXF filers are
    // turned away, on reading too.
    if (filer->filerType() != TsDb::kBagFiler)
        return Tsrn::eNotApplicable;
    return TsDbEntity::dxfOutFields(filer);
}

Tsrn::ErrorStatus TsFwFeatureDisplay::dxfInFields(TsDbDxfFiler* filer)
{
    if (filer->filerType() != TsDb::kBagFiler)
        return Tsrn::eNotApplicable;
    return TsDbEntity::dxfInFields(filer);
}

Tsrn::ErrorStatus TsFwFeatureDisplay::subErase(bool erasing)
{
    if (mEraseProgrammatically) {
        // The feature erases its own display: never a question, never the part.
        assertWriteEnabled();
        // The flag serves a single erase. Left set, it would let a later host erase skip the
        // checks below.
        mEraseProgrammatically = 0;
        return TsDbEntity::subErase(erasing);
    }
    if (isUndoing() || isTransactionAborting()) {
        // Undo, redo and an aborted transaction put back what was: nothing is
        // asked, and the part is never erased along with its display.
        return TsDbEntity::subErase(erasing);
    }
    DbRef<TsFwPart> part;
    if (mFeature.isNull(1)) {
        // `part` stays null on this path, so the test below ends the call right after this base
        // erase.
        TsDbEntity::subErase(erasing);
    } else {
        DbRef__TsFwFeature f(mFeature.id(), TsDb::kForRead);
        if (f.isOpen())
            part.setId(f->part().id());
    }
    if (part.isNull() || part.open(TsDb::kForRead) != Tsrn::eOk)
        return Tsrn::eOk;
    TsDbObjectId other;
    const SelectionVerdict verdict = selectionVerdict(*part.get(), objectId(), other);
    // The id is kept and the part released before the switch, because the whole-part case opens it
    // again for write, which an open read reference would obstruct.
    const TsDbObjectId partId = part.id();
    part.release();
    switch (verdict) {
    case SelectionVerdict::kWholePart: {
        if (!confirmPartErase())
            return Tsrn::eVetoed;
        DbRef<TsFwPart> w(partId, TsDb::kForWrite);
        if (!w.isOpen())
            return w.openStatus();
        return w->erase(erasing);
    }
    case SelectionVerdict::kDisplayAlone:
        assertWriteEnabled();
        return TsDbEntity::subErase(erasing);
    case SelectionVerdict::kOtherEntity: {
        TsFwFeatureDisplay* d = nullptr;
        // Another live display of the part vetoes the erase: with display A selected, erasing
        // display B is refused. When `other` is null, is the part itself or does not open as a
        // display, the erase is let through.
        if (!other.isNull() && other != objectId() && tsdbOpenObject(d, other, TsDb::kForRead) == Tsrn::eOk) {
            const bool live = !d->isErased();
            d->close();
            if (live)
                return Tsrn::eVetoed;
        }
        return Tsrn::eOk;
    }
    default:
        // Reached when there is no current selection set to judge by.
        return Tsrn::eNotApplicable;
    }
}
