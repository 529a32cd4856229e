/*
 * Ties a 3D path into the part's feature graph: the feature owns one computation object for its
 * kind of path and passes the geometric questions to it, while it looks after creation, editing,
 * display, consumption and filing itself. A new feature enters the database before its computation
 * object and display are made. Edits go through applyTraits, which queues an update; compute then
 * marks the display for resampling and runs the object. The object may be null, for instance after
 * reading a record of an unknown kind, so the methods test for it.
 */
#include "feature/path3d/TsFwPath3dFeat.h"

#include "feature/FwCreateNamed.h"
#include "feature/FwDisconnectInput.h"
#include "feature/FwFeatureIdUtil.h"
#include "feature/path3d/TsFwPath3dDisplay.h"
#include "feature/path3d/TsFwPathBoundDatums.h"
#include "part/TsFwPart.h"
#include "feature/path3d/TsFwSpecificPath3d.h"

#include <gkr/api.h>
#include <gkr/entity_list.h>
#include <gkr/law.h>
#include <gkr/path_sweep.h>
#include <gkr/topology.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DbUtil.h>
#include <tsdb/TsRxClass.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

FW_DEFINE_DATABASE(TsFwPath3dFeat, TsFwFeature, "TSRNPATH3DFEAT")

namespace {
using FwFeature::kDefaultFeatName;
} // namespace

TsFwPath3dFeat::TsFwPath3dFeat(const DbRef__TsFwPart& part) : TsFwFeature(part, 0, true) {}

TsFwPath3dFeat::~TsFwPath3dFeat() { delete mpPath; }

void TsFwPath3dFeat::setPath(TsFwSpecificPath3d* path)
{
    // Takes ownership and deletes the object held before, unless it is the same one. Inputs are
    // not disconnected here: applyTraits calls unInstall on the old object first.
    if (path != mpPath)
        delete mpPath;
    mpPath = path;
}

Fw::Status TsFwPath3dFeat::make(const TsFwPath3dTraits& traits, DbRef<TsFwPath3dFeat>& out)
{
    auto* feature = new (std::nothrow) TsFwPath3dFeat(traits.getPart());
    if (feature == nullptr)
        return Fw::Status(6);
    // The feature takes its id first: the computation object's inputs and
    // parameters are connected to it.
    if (feature->TsFwFeature::addToDatabase(1, nullptr, 1) == nullptr) {
        // Until it is in the database the feature belongs to this method and is deleted. After
        // that the database holds it, and a failure erases and closes it instead.
        delete feature;
        return Fw::Status(6);
    }
    const TsDbObjectId id = feature->objectId();
    TsFwSpecificPath3d* path = nullptr;
    Fw::Status st = TsFwSpecificPath3d::make(DbRef<TsFwPath3dFeat>(id), traits, path);
    if (st == Fw::eOk) {
        feature->setPath(path);
        feature->makeName();
        st = feature->makeDisplay();
    }
    if (st == Fw::eOk) {
        // Closed before the reference goes out, so the caller can open the feature in the mode it
        // needs.
        feature->close();
        out = DbRef<TsFwPath3dFeat>(id);
        return Fw::eOk;
    }
    // Nothing of a failed creation stays in the drawing.
    feature->erase();
    feature->close();
    return st;
}

// --- the path ------------------------------------------------------------------------

TsFwPath3dFeat::PathType TsFwPath3dFeat::pathType() const
{
    assertReadEnabled();
    return mpPath != nullptr ? mpPath->pathType() : TsFwPath3dTraits::kNone;
}

Fw::Status TsFwPath3dFeat::getPathStart(position& start) const
{
    assertReadEnabled();
    return mpPath != nullptr ? mpPath->getPathStart(start) : Fw::eGenericError;
}

Fw::Status TsFwPath3dFeat::getPathStartTangentVector(unit_vector& tangent) const
{
    assertReadEnabled();
    return mpPath != nullptr ? mpPath->getPathStartTangentVector(tangent) : Fw::eGenericError;
}

Fw::Status TsFwPath3dFeat::getPathLaw(law*& out) const
{
    assertReadEnabled();
    // Cleared first, so the caller holds null rather than an old pointer when there is no
    // computation object.
    out = nullptr;
    return mpPath != nullptr ? mpPath->getPathLaw(out) : Fw::eGenericError;
}

Fw::Status TsFwPath3dFeat::getPathEntity(ENTITY*& entity, const law* pathLaw, bool nameEdges) const
{
    assertReadEnabled();
    // The entity handed out is the caller's to delete, as getPathLength does.
    entity = nullptr;
    return mpPath != nullptr ? mpPath->getPathEntity(entity, pathLaw, nameEdges) : Fw::eGenericError;
}

Fw::Status TsFwPath3dFeat::getPathSweepOptions(path_sweep_options& options, const law* pathLaw) const
{
    assertReadEnabled();
    return mpPath != nullptr ? mpPath->getPathSweepOptions(options, pathLaw) : Fw::eGenericError;
}

int TsFwPath3dFeat::isClosed() const
{
    assertReadEnabled();
    return mpPath != nullptr ? mpPath->isClosed() : 0;
}

Fw::Status TsFwPath3dFeat::getPtsOnPath(std::vector<TsGePoint3d>& points, double deviation) const
{
    assertReadEnabled();
    return mpPath != nullptr ? mpPath->getPtsOnPath(points, deviation) : Fw::eGenericError;
}

// --- editing -------------------------------------------------------------------------

Fw::Status TsFwPath3dFeat::getTraits(TsFwFeatureTraits& traits, int flag) const
{
    assertReadEnabled();
    auto* input = TsFwPath3dTraits::cast(&traits);
    // An input meant for another feature type fails the cast and is refused.
    if (input == nullptr || mpPath == nullptr)
        return Fw::eGenericError;
    return mpPath->getTraits(*input, flag);
}

Fw::Status TsFwPath3dFeat::applyTraits(const TsFwPath3dTraits& traits)
{
    assertWriteEnabled();
    // The same kind takes the new input in place. A change of kind, or a feature without an
    // object, needs a new object.
    if (mpPath != nullptr && traits.pathType() == mpPath->pathType()) {
        if (Fw::Status st = mpPath->applyTraits(traits, 0); st != Fw::eOk)
            return st;
    } else {
        // The new kind is made and applied before the old one lets go of its
        // inputs, so that a refusal leaves the path as it was.
        TsFwSpecificPath3d* made = nullptr;
        if (Fw::Status st = TsFwSpecificPath3d::make(DbRef<TsFwPath3dFeat>(objectId()), traits, made); st != Fw::eOk)
            return st;
        // Holds the new object until it is installed, so the early return below deletes it.
        std::unique_ptr<TsFwSpecificPath3d> replacement(made);
        if (mpPath != nullptr) {
            if (Fw::Status st = mpPath->unInstall(); st != Fw::eOk) {
                // The old object would not let go of its inputs, so the new one gives up the
                // inputs it was connected to in make before it is deleted.
                replacement->unInstall();
                return st;
            }
        }
        // Ownership passes to the feature here, and setPath deletes the old object, which has been
        // uninstalled by now.
        setPath(replacement.release());
    }
    // The edit only queues the feature; the geometry follows when the update reaches compute.
    queueForUpdate();
    return Fw::eOk;
}

// --- display -------------------------------------------------------------------------

Fw::Status TsFwPath3dFeat::makeDisplay()
{
    assertWriteEnabled();
    // A display that exists is kept, so calling this again does not add a second one.
    if (!mDisplay.isNull())
        return Fw::eOk;
    TsDbObjectId block;
    {
        // The display belongs in the block that owns the part. The reference to the part ends with
        // this scope, before the block is opened for write; if the part cannot be opened, model
        // space is used.
        DbRef<TsFwPart> part(partId(), TsDb::kForRead);
        if (part.isOpen())
            block = part->ownerId();
    }
    if (block.isNull())
        block = DbUtil::getMSpace(database());
    TsDbBlockTableRecord* owner = nullptr;
    if (const Tsrn::ErrorStatus es = tsdbOpenObject(owner, block, TsDb::kForWrite); es != Tsrn::eOk)
        return static_cast<Fw::Status>(es);
    // A path that is already consumed gets its display hidden from the start.
    auto* display = new (std::nothrow) TsFwPath3dDisplay(DbRef__TsFwFeature(objectId()), isConsumed() ? 0 : 1);
    if (display == nullptr) {
        owner->close();
        return Fw::Status(6);
    }
    TsDbObjectId id;
    const Tsrn::ErrorStatus es = owner->appendTsDbEntity(id, display);
    owner->close();
    if (es != Tsrn::eOk) {
        // The append failed, so the display is still this method's to delete. Once appended it
        // belongs to the database and is closed instead.
        delete display;
        return static_cast<Fw::Status>(es);
    }
    display->close();
    mDisplay = id;
    return Fw::eOk;
}

void TsFwPath3dFeat::setDisplayVisible(bool visible)
{
    // A missing or erased display is passed over without an error, so visibility can be changed
    // whether or not there is something to show.
    if (mDisplay.isNull() || mDisplay.isErased())
        return;
    DbRef<TsFwPath3dDisplay> display(mDisplay, TsDb::kForWrite);
    if (!display.isOpen())
        return;
    if (visible)
        display->makeVisible();
    else
        display->makeInvisible();
}

bool TsFwPath3dFeat::isVisible() const
{
    DbRef<TsFwPath3dDisplay> display(mDisplay, TsDb::kForRead);
    return display.isOpen() && display->isVisible() != 0;
}

void TsFwPath3dFeat::makeVisible()
{
    setDisplayVisible(true);
    setDatumPointVisibility(true);
}

void TsFwPath3dFeat::makeInvisible()
{
    setDisplayVisible(false);
    setDatumPointVisibility(false);
}

TsFwDepNode* TsFwPath3dFeat::addToDatabase(int persistence, TsDbDatabase* db, int flag)
{
    TsFwDepNode* added = TsFwFeature::addToDatabase(persistence, db, flag);
    // make calls the base version directly, so this step does not run for a feature created there.
    // It needs the computation object in place, since pathType answers kNone without one.
    if (added != nullptr && persistence != 0 && pathType() == TsFwPath3dTraits::kPartEdge) {
        DbRef<TsFwPart> part(partId(), TsDb::kForWrite);
        if (part.isOpen())
            part->fixupOrderingEdges(nullptr);
    }
    return added;
}

void TsFwPath3dFeat::suppressVisibility()
{
    // Two flags work together. kVisibilitySuppressed makes a repeated call do nothing;
    // kHiddenBySuppression records that the path was visible, so that restoring does not reveal
    // one that was hidden already.
    if (isFlagBitOn(kVisibilitySuppressed))
        return;
    setFlagBitOn(kVisibilitySuppressed);
    if (!isVisible())
        return;
    setFlagBitOn(kHiddenBySuppression);
    setDisplayVisible(false);
    // consume() has already told the object about a consumed path, so it is not told twice.
    if (mpPath != nullptr && !isConsumed())
        mpPath->consume();
    setDatumPointVisibility(false);
}

void TsFwPath3dFeat::restoreSuppressedVisibility()
{
    if (!isFlagBitOn(kVisibilitySuppressed))
        return;
    setFlagBitOff(kVisibilitySuppressed);
    // Without this flag the path was hidden before the suppression began and stays hidden.
    if (!isFlagBitOn(kHiddenBySuppression))
        return;
    setFlagBitOff(kHiddenBySuppression);
    setDisplayVisible(true);
    if (mpPath != nullptr && !isConsumed())
        mpPath->unconsume();
    setDatumPointVisibility(true);
}

bool TsFwPath3dFeat::datumPointPath3dStart(DbRef<TsFwDatumPointPath3dStart>& out) const
{
    // The point at the start depends on the path, so it is looked for among the successors, and
    // the first node of its type is taken.
    for (const TsMeDGrConnection& c : successorConnections())
        if (TsFwDatumPointPath3dStart::cast(tsmePeekObject(c.node)) != nullptr) {
            out = DbRef<TsFwDatumPointPath3dStart>(c.node);
            return true;
        }
    return false;
}

void TsFwPath3dFeat::setDatumPointVisibility(bool visible) const
{
    DbRef<TsFwDatumPointPath3dStart> ref;
    if (!datumPointPath3dStart(ref))
        return;
    // The reference found above supplies just the id; changing the visibility needs the point open
    // for write.
    DbRef<TsFwDatumPointPath3dStart> point(ref.id(), TsDb::kForWrite);
    if (!point.isOpen())
        return;
    if (visible)
        point->makeVisible();
    else
        point->makeInvisible();
}

void TsFwPath3dFeat::getAssociatedEntities(std::vector<TsDbObjectId>& out) const
{
    if (!mDisplay.isNull())
        out.push_back(mDisplay);
}

Tsrn::ErrorStatus TsFwPath3dFeat::subErase(bool erasing)
{
    // The base class goes first, and the display follows only when that worked. Unerasing leaves
    // the display alone, and so does undo, which restores each object from its own record.
    const Tsrn::ErrorStatus es = TsFwFeature::subErase(erasing);
    if (es != Tsrn::eOk || !erasing || isUndoing() || mDisplay.isNull() || mDisplay.isErased())
        return es;
    DbRef<TsFwFeatureDisplay> display(mDisplay, TsDb::kForWrite);
    if (!display.isOpen())
        return es;
    display->setEraseProgrammatically(1);
    display->erase();
    return es;
}

// --- consumption ---------------------------------------------------------------------

void TsFwPath3dFeat::consume()
{
    assertWriteEnabled();
    setFlagBitOn(kConsumed);
    makeInvisible();
    if (mpPath != nullptr)
        mpPath->consume();
}

void TsFwPath3dFeat::unconsume()
{
    assertWriteEnabled();
    setFlagBitOff(kConsumed);
    // The display is shown whatever its state was before consume(): unlike suppression,
    // consumption records no earlier visibility.
    makeVisible();
    if (mpPath != nullptr)
        mpPath->unconsume();
}

Fw::Status TsFwPath3dFeat::disconnectAndErase(const DbRef<TsMeDGrNode>& node, int erase)
{
    return FwFeature::disconnectAndErase(*this, node, erase);
}

// --- feature and node slots ------------------------------------------------------------

Fw::Status TsFwPath3dFeat::compute(const TsFwComputeContext& context)
{
    if (Fw::Status st = TsFwFeature::compute(context); st != Fw::eOk)
        return st;
    // The display samples the path again at its next draw.
    if (const auto* display = TsFwPath3dDisplay::cast(tsmePeekObject(mDisplay)))
        display->resetSampling();
    // A kind that could not be created on reading is reported by name and fails the compute. A
    // feature with neither an object nor such a name passes below with nothing to do.
    if (mpPath == nullptr && !mUnknownKind.empty()) {
        std::string name;
        if (!FwFeatureIds::featureName(DbRef__TsFwFeature(objectId()), name) || name.empty())
            name = "3D path";
        tsutPrintf("\n%s: its record names a path kind that does not exist (%s); it cannot compute.", name.c_str(),
                   mUnknownKind.c_str());
        return Fw::eGenericError;
    }
    if (mpPath == nullptr)
        return Fw::eOk;
    // The compute changes what the path files (points tied to work points, the
    // curve): undo of the update must find the path as it was.
    assertWriteEnabled();
    return mpPath->compute();
}

Fw::Status TsFwPath3dFeat::transformBy(const TsGeMatrix3d& xform)
{
    assertWriteEnabled();
    return mpPath != nullptr ? mpPath->transformBy(xform) : Fw::eOk;
}

TsMeDBString TsFwPath3dFeat::userName() const { return TsMeDBString(mpPath != nullptr ? mpPath->userName() : ""); }

// Null without a computation object, where userName gives empty text, so callers have to test it.
const char* TsFwPath3dFeat::uiName() const { return mpPath != nullptr ? mpPath->uiName() : nullptr; }

void TsFwPath3dFeat::list() const
{
    assertReadEnabled();
    TsFwFeature::list();
    if (mpPath == nullptr)
        return;
    tsutPrintf("\nPath kind: %s", mpPath->userName());
    mpPath->list();
    double length = 0;
    // The length is measured on temporary geometry and is left out of the listing when that cannot
    // be made or measured.
    if (getPathLength(length) == Fw::eOk)
        tsutPrintf("\nLength: %.4f", length);
}

namespace {
// The length of an edge; along its law when it was made along one, since its
// B-spline only stays within the fitting tolerance of the law.
double edgeLength(const EDGE* edge)
{
    const law* along = edge_law(edge);
    // The derivative is this function's to release, which remove() does below; the edge's own law
    // is only looked at. Without a law or a derivative the kernel's length is used.
    law* speed = along != nullptr ? along->derivative() : nullptr;
    if (speed == nullptr)
        return edge->length();
    // Five-point Gauss-Legendre over pieces of at most an eighth of a turn.
    static const double x[5] = {0, 0.5384693101056831, -0.5384693101056831, 0.9061798459386640, -0.9061798459386640};
    // The weights sum to 2, the width of the interval -1 to 1 in which the nodes lie, hence the
    // factor h / 2 for a piece of width h.
    static const double w[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891,
                                0.2369268850561891};
    const double a = edge->start_param(), b = edge->end_param();
    // A span of 3 gives ceil(3.82) = 4 pieces. An empty span would give 0 and is raised to 1, so
    // that h can be divided out; the upper bound limits the work and keeps the count within int.
    const double pieces = std::clamp(std::ceil(std::fabs(b - a) / (3.14159265358979323846 / 4)), 1.0, 65536.0);
    const double h = (b - a) / pieces;
    double sum = 0;
    for (int i = 0; i < static_cast<int>(pieces); ++i) {
        // The middle of piece i: with a = 0 and h = 0.5, piece 2 covers 1 to 1.5 and its middle is
        // 2.5 * 0.5 = 1.25.
        const double mid = a + (i + 0.5) * h;
        for (int k = 0; k < 5; ++k)
            sum += w[k] * speed->evaluateR_V(mid + x[k] * h / 2).len();
    }
    speed->remove();
    // The common factor h / 2 is applied once here. h is negative when the end parameter lies
    // below the start, hence the absolute value.
    return std::fabs(sum * h / 2);
}
} // namespace

Fw::Status TsFwPath3dFeat::getPathLength(double& length) const
{
    assertReadEnabled();
    length = 0;
    ENTITY* entity = nullptr;
    if (mpPath == nullptr || mpPath->getPathEntity(entity, nullptr, false) != Fw::eOk || entity == nullptr)
        return Fw::eGenericError;
    ENTITY_LIST edges;
    // The result is kept rather than returned at once, because the entity has to be deleted in
    // either case.
    const bool got = api_get_edges(entity, edges).ok();
    for (int i = 0; i < edges.count(); ++i)
        if (auto* e = static_cast<EDGE*>(edges[i]); e != nullptr)
            length += edgeLength(e);
    // A law edge stands in a body of its own; a chain of edges is a wire body.
    auto* edge = dynamic_cast<EDGE*>(entity);
    // Deleting a law edge alone would leave its body behind, so the body is deleted where there is
    // one. This comes after the sum because the edges go with it.
    api_del_entity(edge != nullptr && edge->body() != nullptr ? static_cast<ENTITY*>(edge->body()) : entity);
    // No edges, or a sum that is infinite or not a number, is a failure. length may still hold a
    // partial sum then, so it counts only with eOk.
    return got && edges.count() > 0 && std::isfinite(length) ? Fw::eOk : Fw::eGenericError;
}

Tsrn::ErrorStatus TsFwPath3dFeat::setScaleFlag() { return mpPath != nullptr ? mpPath->setScaleFlag() : Tsrn::eOk; }

void TsFwPath3dFeat::blank()
{
    if (mpPath != nullptr)
        mpPath->blank();
}

void TsFwPath3dFeat::unblank()
{
    if (mpPath != nullptr)
        mpPath->unblank();
}

Fw::Status TsFwPath3dFeat::getConsumedSketch(TsFwFeatureTsMeDbRefArray& out) const
{
    // Without a computation object nothing is consumed, which is no error. out is added to, not
    // cleared, and sketches found before a failure are appended as well.
    if (mpPath == nullptr)
        return Fw::eOk;
    std::vector<TsDbObjectId> sketches;
    const Fw::Status st = mpPath->getConsumedSketch(sketches);
    for (const TsDbObjectId& id : sketches)
        out.append(DbRef__TsFwFeature(id));
    return st;
}

int TsFwPath3dFeat::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    if (const int st = TsFwFeature::replicateFrom(source, resolver); st != 0)
        return st;
    const auto* from = TsFwPath3dFeat::cast(&source);
    if (from == nullptr || from->mpPath == nullptr)
        return 1000;
    // A feature replicated from itself keeps its object: setPath would delete the very object that
    // is read as the source below.
    if (from != this) {
        TsFwSpecificPath3d* made = nullptr;
        if (TsFwSpecificPath3d::make(from->mpPath->pathType(), DbRef<TsFwPath3dFeat>(objectId()), made) != Fw::eOk)
            return 1000;
        setPath(made);
    }
    return mpPath->replicateNode(resolver, *from->mpPath, 0) == Fw::eOk ? 0 : 15;
}

// --- filing ----------------------------------------------------------------------------

Tsrn::ErrorStatus TsFwPath3dFeat::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwFeature::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Only file and undo records carry the path; other filers get the base fields alone.
    // dwgInFields makes the same test, and the two must agree or the reading goes out of step.
    const auto kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    // The class name leads, because reading has to create an object of that class before it can
    // read the fields. kDefaultFeatName stands for no object, and nothing follows it.
    filer->writeString(mpPath != nullptr ? mpPath->isA()->name() : kDefaultFeatName);
    if (mpPath != nullptr) {
        if (const Tsrn::ErrorStatus own = mpPath->dwgOutFields(filer); own != Tsrn::eOk)
            return own;
        // The display lies in the block, so it is referenced and not owned. It comes after the
        // object's fields, and dwgInFields reads it there.
        filer->writeSoftPointerId(mDisplay);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwPath3dFeat::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsFwFeature::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const auto kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    std::string name;
    if ((es = filer->readString(&name)) != Tsrn::eOk)
        return es;
    const TsRxClass* cls = name != kDefaultFeatName ? tsrxClassByName(name.c_str()) : nullptr;
    // Cleared so that a kind unknown at an earlier read is not reported after a good one.
    mUnknownKind.clear();
    // Undo within one kind keeps the object. A file read, or undo across a change of kind, builds
    // a new one from the class name.
    if (kind == TsDb::kUndoFiler && cls != nullptr && mpPath != nullptr && mpPath->isA() == cls) {
        // The same kind is read in place.
    } else {
        // An unknown class (or none) leaves the path without a computation object;
        // the rest of the drawing still reads.
        setPath(FwFeature::createNamed<TsFwSpecificPath3d>(name));
        // A record without an object holds no display id, so the old one must not survive;
        // otherwise it is read again below.
        mDisplay = TsDbObjectId();
        if (mpPath == nullptr) {
            // The unknown kind's fields are passed over: the rest of the record is theirs.
            if (name != kDefaultFeatName) {
                // Kept for compute, which names it in its message and fails.
                mUnknownKind = name;
                if (kind == TsDb::kFileFiler)
                    filer->seek(0, 2);
            }
            return filer->filerStatus();
        }
    }
    // An object created by name has no owner yet, and it gets one before its fields are read.
    mpPath->setOwningFeature(DbRef<TsFwPath3dFeat>(objectId()));
    if ((es = mpPath->dwgInFields(filer)) != Tsrn::eOk)
        return es;
    TsDbSoftPointerId display;
    if ((es = filer->readSoftPointerId(&display)) != Tsrn::eOk)
        return es;
    mDisplay = display;
    return filer->filerStatus();
}
