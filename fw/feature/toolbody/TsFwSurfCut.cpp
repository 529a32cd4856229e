/*
 * Cuts the part's body with a surface body from the drawing, or unites the two, and keeps its own
 * copy of that surface in mBody so that the feature can still compute when the entity is gone.
 * compute guards this copy around computeCut, which refreshes it from the entity, lets it follow
 * the work point and runs the boolean on a second, disposable copy. The frame members remember
 * where the work point stood, and the difference from its present frame moves the surface. Filing,
 * replicating and transforming have to treat entity, stored copy and frame together.
 */
#include "feature/toolbody/TsFwSurfCut.h"

#include "feature/toolbody/TsFwSurfCutReactor.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDbInfo.h"
#include "app/TsFwDocInfo.h"
#include "app/TsFwEditorReactor.h"
#include "app/TsFwVersion.h"
#include "app/msgfile/MessageFile.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/FwArrayInstance.h"
#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwComputeAsToolBodyContext.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrStateSurfCutEdited.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/FwSurfCutQueries.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "feature/work/TsFwDatumAxis.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/work/TsFwDatumPlane.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "part/TsFwStaticData.h"
#include "sketch/TsFwHostBound.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <vmekcom/FwCustomFilters.h>
#include <gkr/api.h>
#include <gkr/box.h>
#include <gkr/bulletin.h>
#include <gkr/entity_list.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <gkr/transf.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/TsDbKernelHooks.h>
#include <tsdb/entities/TsDbBody.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeDatabaseMgr.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <map>

FW_DEFINE_DATABASE(TsFwSurfCut, TsFwLocalModFeat, "FWSURFCUT")

namespace {

constexpr Fw::Status kOk = Fw::eOk;
constexpr int kMessageModule = 43;
constexpr long kCopyWithinCommand = 8;
const TsFwVersion kPlacementFiled(1, 2, 0, 16);
const TsFwVersion kPointFiled(2, 0, 0, 8);

outcome transformBody(BODY* body, const TsGeMatrix3d& m)
{
    // The first call puts the matrix into the body's transform, the second works it into the
    // geometry and leaves the body without a transform, so coordinates read from the geometry are
    // already the moved ones.
    outcome r = api_apply_transf(body, FwDepId::kernelTransf(m));
    if (r.ok())
        r = api_change_body_trans(body, nullptr);
    return r;
}

int expertLevel()
{
    resbuf rb{};
    // An unreadable variable counts as level 0, which makes transformBy show its alert rather than
    // print the text.
    if (tsedGetVar("EXPERT", &rb) != TSRT_NORM)
        return 0;
    return rb.restype == TSRT_SHORT ? rb.resval.rint : 0;
}

bool inCurrentSelection(const TsDbObjectId& id)
{
    std::vector<TsDbObjectId> selected;
    return tsedGetCurrentSelectionSet(selected) == Tsrn::eOk &&
           std::find(selected.begin(), selected.end(), id) != selected.end();
}

bool finiteMatrix(const TsGeMatrix3d& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m(r, c)))
                return false;
    return true;
}

// A body entity that is not in a database yet, holding a copy of the source's body and
// its common properties.
TsDbBody* copySurfaceEntity(const TsDbBody& source)
{
    auto* copy = TsDbBody::cast(source.clone());
    if (copy == nullptr)
        return nullptr;
    // The clone can arrive without a kernel body; it then gets a copy of its own, so that the two
    // entities do not share one. If the kernel cannot copy, the half-made entity is deleted and
    // the caller gets null.
    if (copy->body() == nullptr && source.body() != nullptr) {
        BODY* body = nullptr;
        if (!api_copy_body(static_cast<BODY*>(source.body()), body).ok()) {
            delete copy;
            return nullptr;
        }
        copy->setBody(body);
    }
    return copy;
}

// Removes the "VMEK_NO_VIS" marker: the application's data becomes its name alone.
void removeKvVisibleXdata(TsDbEntity* entity)
{
    if (entity == nullptr || entity->xData("VMEK_NO_VIS").isEmpty())
        return;
    ResBufList data;
    data.append(TsResBufItem(1001, std::string("VMEK_NO_VIS")));
    entity->setXData(data);
}

// The surface cuts' answers to the engine and the part model.
bool historyBodiesOf(const TsDbObjectId& id, BODY*& stored, BODY*& host)
{
    // False means that the id is no surface cut. With true, either body may still be null: no
    // stored copy yet, or no surface entity to read.
    stored = host = nullptr;
    const auto* cut = TsFwSurfCut::cast(tsmePeekObject(id));
    if (cut == nullptr)
        return false;
    stored = cut->getBody();
    host = cut->surfaceKernelBody();
    return true;
}

bool plantOf(const TsDbObjectId& id)
{
    // The peek comes first so that objects of other classes are not opened for write just to be
    // turned away.
    if (TsFwSurfCut::cast(tsmePeekObject(id)) == nullptr)
        return false;
    TsMeWriteAccess access(id);
    auto* cut = TsFwSurfCut::cast(access.object());
    if (cut == nullptr || cut->refSurface().isNull())
        return false;
    {
        TsMeWriteAccess surface(cut->refSurface());
        addKvVisibleXdata(TsDbBody::cast(surface.object()));
    }
    // A cut that already has a reactor keeps it, so the call can be repeated.
    if (cut->reactorId().isNull())
        cut->plantReactor();
    return true;
}

bool unblankOf(const TsDbObjectId& id)
{
    if (TsFwSurfCut::cast(tsmePeekObject(id)) == nullptr)
        return false;
    TsMeWriteAccess access(id);
    if (auto* cut = TsFwSurfCut::cast(access.object()))
        cut->unblank();
    return true;
}

// The comma expression runs install during static initialization and yields true; the
// constructor's mention of the variable ties the two together.
const bool gQueriesInstalled = (FwSurfCutQueries::install(&historyBodiesOf, &plantOf, &unblankOf), true);

} // namespace

// --- the active part instance -----------------------------------------------------------

namespace {
TsFwPartInstance activeInstance()
{
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    // Without document info the application id is null, the open fails and an empty instance is
    // returned.
    DbRef<TsFwAppl> appl(info != nullptr ? info->getHostAppl().id() : TsDbObjectId(), TsDb::kForRead);
    return appl.isOpen() ? appl->activePartInst() : TsFwPartInstance();
}
} // namespace

TsGeMatrix3d TsFwSurfCut::activeInstanceTransform()
{
    TsGeMatrix3d m;
    activeInstance().transform(m, 1);
    return m;
}

TsDbObjectId TsFwSurfCut::activePartId() { return activeInstance().part().id(); }

// --- construction -----------------------------------------------------------------------------

TsFwSurfCut::TsFwSurfCut() = default;

TsFwSurfCut::TsFwSurfCut(const DbRef__TsFwPart& part, const TsDbObjectId& surface, int reversed,
                         OperationType operation, const TsDbObjectId& surfCutPoint)
    : TsFwLocalModFeat(part, true), mSurface(surface), mPoint(surfCutPoint), mOperation(operation)
{
    (void)gQueriesInstalled;
    if (reversed != 0)
        setFlagBitOn(kReversed);
    if (!mPoint.isNull()) {
        position p;
        unit_vector x, y, n;
        // A work point is kept only together with its starting frame. Without that frame there
        // would be nothing to measure later moves from, so a point whose frame cannot be read is
        // dropped.
        if (currentFrame(p, x, y, n)) {
            mFramePoint = std::make_unique<position>(p);
            mFrameX = std::make_unique<unit_vector>(x);
            mFrameY = std::make_unique<unit_vector>(y);
        } else {
            mPoint = DbRef<TsFwWorkPointSketch>();
        }
    }
    // The placement at creation time is kept for replicateFrom, which uses its inverse to bring a
    // cloned surface back into part coordinates.
    mPlacement = activeInstanceTransform();
}

TsFwSurfCut::~TsFwSurfCut()
{
    // The feature owns mBody. Code that hands the body on or replaces it has to leave exactly one
    // owner.
    if (mBody != nullptr)
        api_del_entity(mBody);
}

Fw::Status TsFwSurfCut::make(const DbRef__TsFwPart& part, const TsDbObjectId& surface, bool reversed,
                             OperationType operation, const TsDbObjectId& surfCutPoint, TsDbObjectId& made)
{
    made = TsDbObjectId();
    {
        // The block ends the read access before the surface is opened for write further down.
        DbRef<TsDbBody> body(surface, TsDb::kForRead);
        if (!body.isOpen() || body->body() == nullptr) {
            tsutPrintf("\nThe surface is not a body entity.");
            return kInvalidSurface;
        }
    }
    if (operation != kCut && operation != kUnite)
        return kFailed;
    auto* cut = new TsFwSurfCut(part, surface, reversed ? 1 : 0, operation, surfCutPoint);
    // Until it is added, the cut is a plain heap object and is deleted on failure. Afterwards it
    // belongs to the database and is closed instead.
    if (cut->addToDatabase(1) == nullptr) {
        delete cut;
        return Fw::Status(6);
    }
    cut->connectSurfCutFeature();
    cut->plantReactor();
    {
        TsMeWriteAccess access(surface);
        addKvVisibleXdata(TsDbBody::cast(access.object()));
    }
    made = cut->objectId();
    cut->close();
    return kOk;
}

// --- members ------------------------------------------------------------------------------------

void TsFwSurfCut::setBody(BODY* body)
{
    assertWriteEnabled();
    // Setting the body that is already stored must not delete it, hence the comparison.
    if (mBody != nullptr && mBody != body)
        api_del_entity(mBody);
    mBody = body;
}

void TsFwSurfCut::setOperationType(OperationType operation)
{
    assertWriteEnabled();
    mOperation = operation;
}

void TsFwSurfCut::setState(std::uint8_t bit, bool on)
{
    assertWriteEnabled();
    // Other bits are untouched: with mState 5, switching bit 4 off gives 1, and switching it on
    // again gives 5.
    mState = on ? (mState | bit) : (mState & ~bit);
}

void TsFwSurfCut::clearFrame()
{
    mFramePoint.reset();
    mFrameX.reset();
    mFrameY.reset();
}

void TsFwSurfCut::connectSurfCutFeature()
{
    // The work point becomes an input of the cut in the dependency graph. The surface is a plain
    // body entity and gets no edge here.
    if (!mPoint.isNull())
        connectDepNode(DbRef__TsFwDepNode(mPoint.id()), true);
}

bool TsFwSurfCut::surfaceIsBody() const
{
    return !mSurface.isNull() && TsDbBody::cast(tsmePeekObject(mSurface)) != nullptr;
}

BODY* TsFwSurfCut::surfaceKernelBody() const
{
    if (mSurface.isNull())
        return nullptr;
    DbRef<TsDbBody> body(mSurface, TsDb::kForRead);
    // The body remains the entity's property after the read access ends. computeCut copies it
    // before changing anything, and other callers must not delete it.
    return body.isOpen() ? static_cast<BODY*>(body->body()) : nullptr;
}

TsDbObjectId TsFwSurfCut::partOwner() const
{
    // The owner is the block table record that holds the part; replicateFrom appends a copied
    // surface to it.
    const TsDbObject* part = tsmePeekObject(partId());
    return part != nullptr ? part->ownerId() : TsDbObjectId();
}

// --- frame -----------------------------------------------------------------------------------

bool TsFwSurfCut::currentFrame(position& p, unit_vector& x, unit_vector& y, unit_vector& n) const
{
    DbRef<TsFwWorkPointSketch> point(mPoint.id(), TsDb::kForRead);
    if (!point.isOpen() || !point->getPoint(p))
        return false;
    const auto* sketchPlane = TsFwDatumOrientedPlane::cast(tsmePeekObject(point->sketchPlane()));
    if (sketchPlane == nullptr)
        return false;
    const auto* workPlane = TsFwDatumPlane::cast(tsmePeekObject(sketchPlane->rDatumPlane()));
    const auto* workAxis = TsFwDatumAxis::cast(tsmePeekObject(sketchPlane->rDatumAxis()));
    plane pl;
    straight axis;
    if (workPlane == nullptr || workAxis == nullptr || !workPlane->getPlane(pl) || !workAxis->getAxis(axis))
        return false;
    // The work axis need not lie in the plane, so its part along the normal is taken off. With
    // normal (0,0,1) and axis (0.6,0,0.8) the dot product is 0.8, the rest is (0.6,0,0), x becomes
    // (1,0,0) and y = n * x becomes (0,1,0).
    n = pl.normal;
    const vector a = axis.direction;
    const vector inPlane = a - (a % n) * vector(n);
    // An axis parallel to the normal leaves no direction in the plane, so there is no frame.
    if (inPlane.len() < 1e-9)
        return false;
    x = normalise(inPlane);
    y = normalise(n * x);
    return true;
}

int TsFwSurfCut::calcAndApplySurfaceTransform()
{
    position p;
    unit_vector x, y, n;
    // Without a remembered frame or a readable present one the surface stays where it is. This is
    // no error: the compute goes on with the body as it stands.
    if (!mFramePoint || !currentFrame(p, x, y, n))
        return 0;
    // Only x and y are remembered; their cross product gives back the old normal, because
    // currentFrame builds y as n * x.
    const unit_vector z0 = normalise(*mFrameX * *mFrameY);
    const auto toGe = [](const vector& v) { return TsGeVector3d(v.x(), v.y(), v.z()); };
    TsGeMatrix3d m;
    // The matrix carries the remembered frame onto the present one. A point that went from (0,0,0)
    // to (5,0,0) with unchanged axes gives a shift of 5 along x.
    m.setToAlignCoordSys(TsGePoint3d(mFramePoint->x(), mFramePoint->y(), mFramePoint->z()), toGe(*mFrameX),
                         toGe(*mFrameY), toGe(z0), TsGePoint3d(p.x(), p.y(), p.z()), toGe(x), toGe(y), toGe(n));
    // The present frame is stored before the move, so the next compute finds both frames equal,
    // gets the identity and does not move the surface a second time.
    assertWriteEnabled();
    *mFramePoint = p;
    *mFrameX = x;
    *mFrameY = y;
    if (m.isEqualTo(TsGeMatrix3d()))
        return 0;
    // computeCut copied the entity's body before this call, so entity and copy need the same move
    // to stay equal.
    transformSurface(m);
    if (mBody != nullptr)
        transformBody(mBody, m);
    return 0;
}

// --- compute -------------------------------------------------------------------------------

Fw::Status TsFwSurfCut::failKernel(const outcome& r)
{
    TsFwErrorMgr::registerAcisError(r);
    return kKernelFailed;
}

outcome TsFwSurfCut::cut(BODY* tool, BODY* body)
{
    // A closed surface (every edge between two face sides) keeps what it encloses; an
    // open one keeps the side it faces.
    ENTITY_LIST faces;
    // A tool without faces encloses nothing and is therefore treated as open, whatever its edges
    // say.
    api_get_faces(tool, faces);
    const bool closed = faces.count() > 0 && !hasNonManifoldEdges(tool);
    return closed ? api_intersect(tool, body) : api_subtract(tool, body);
}

bool TsFwSurfCut::hasNonManifoldEdges(BODY* body)
{
    // Counts, for each edge, the coedges that belong to a loop, and reports any count other than
    // 2. The 12 edges of a box have two each, so it passes; the rim of a flat sheet has one per
    // edge and is reported, which is how cut recognises an open surface.
    ENTITY_LIST coedges;
    if (body == nullptr || !api_get_coedges(body, coedges).ok())
        return false;
    std::map<ENTITY*, int> sides;
    for (int i = 0; i < coedges.count(); ++i) {
        auto* c = static_cast<COEDGE*>(coedges[i]);
        if (c->edge() != nullptr && c->loop() != nullptr)
            ++sides[c->edge()];
    }
    // A body with no counted edges, such as a whole sphere, gives false and so passes as closed.
    return std::any_of(sides.begin(), sides.end(), [](const auto& s) { return s.second != 2; });
}

Fw::Status TsFwSurfCut::compute(const TsFwComputeContext& context)
{
    // The stored body gives way to the refreshed copy only when the compute succeeds.
    // Both deletions happen in the compute's board, so the record points at a live body
    // whether the engine keeps the board (success, soft failure) or rolls it back.
    BODY* const stored = mBody;
    const Fw::Status st = computeCut(context);
    // An unchanged pointer means that no refresh took place, because the surface is gone or the
    // compute stopped earlier. There is then nothing to swap.
    if (mBody != stored) {
        assertWriteEnabled();
        if (st == kOk) {
            if (stored != nullptr)
                api_del_entity(stored);
        } else {
            api_del_entity(mBody);
            mBody = stored;
        }
    }
    return st;
}

Fw::Status TsFwSurfCut::computeCut(const TsFwComputeContext& context)
{
    // The part must be computed and valid first, since the boolean works on the body that the
    // earlier features left.
    if (const Fw::Status st = computeAndCheckPart(TsFwComputeAsNormalContext::defaultContext()); st != kOk)
        return st;
    // A tool-body context is refused. The instance context, handled below, is the one that repeats
    // the cut elsewhere.
    if (TsFwComputeAsToolBodyContext::cast(&context) != nullptr)
        return kFailed;
    assertWriteEnabled();
    // The refreshed copy replaces the stored body for this compute; `compute` keeps
    // one of the two when it ends. An erased surface is no source: the stored body
    // stands in for it.
    if (surfaceIsBody() && !mSurface.isErased()) {
        blank();
        BODY* source = surfaceKernelBody();
        BODY* copy = nullptr;
        // An entity without a kernel body leaves the stored copy in use, as an erased surface
        // does.
        if (source != nullptr) {
            const outcome r = api_copy_body(source, copy);
            if (!r.ok())
                return failKernel(r);
            mBody = copy;
        }
    }
    // Neither the entity nor an earlier compute has supplied a body, so there is nothing to cut
    // with.
    if (mBody == nullptr)
        return kInvalidSurface;
    // This has to follow the refresh, which takes the entity's position from before the move, and
    // precede the tool copy, which would otherwise miss it.
    if (!mPoint.isNull())
        calcAndApplySurfaceTransform();
    // A surface whose extent is not finite or beyond any model is not cut with.
    {
        const box bx = get_body_box(mBody);
        const position lo = bx.low(), hi = bx.high();
        for (double v : {lo.x(), lo.y(), lo.z(), hi.x(), hi.y(), hi.z()})
            if (!std::isfinite(v) || std::fabs(v) > 1e10) {
                tsutPrintf("\nThe surface lies beyond the model's extents.");
                return kInvalidSurface;
            }
    }
    BODY* tool = nullptr;
    // The boolean gets a copy of its own, because mBody has to survive it: it is what gets filed
    // and what stands in for a lost surface. From here on every early exit up to the boolean
    // deletes the tool.
    if (const outcome r = api_copy_body(mBody, tool); !r.ok())
        return failKernel(r);
    // An instance moves the working copy only: the cached body stays where it is.
    if (TsFwComputeAsInstanceContext::cast(&context) != nullptr) {
        const TsGeMatrix3d m = FwDepId::keptPatternTransform(context.instanceTransform());
        if (const outcome r = transformBody(tool, m); !r.ok()) {
            api_del_entity(tool);
            return failKernel(r);
        }
    }
    // Reversing turns the face normals round, so an open surface keeps the other side of the part.
    // mBody keeps its direction, and the flag is applied afresh on each compute.
    if (isFlagBitOn(kReversed))
        if (const outcome r = api_reverse_body(tool); !r.ok()) {
            api_del_entity(tool);
            return failKernel(r);
        }
    ENTITY_LIST surfaces;
    get_all_surfaces(tool, surfaces);
    api_bb_begin();
    // Tags the tool's surfaces with this feature and a number from 1 upwards while they are still
    // apart from the part's. The crossing test after the boolean looks for these tags.
    for (int i = 0; i < surfaces.count(); ++i)
        new ATTRIB_STAG(surfaces[i], TsFwDepMgr::currentParentFeatureIdList(), DbRef__TsFwFeature(objectId()), i + 1);
    outcome tagged;
    api_bb_end(tagged);
    // These attributes serve the boolean alone and are taken off the resulting body once it has
    // succeeded.
    FwVolume::attachToolFaceAttribs(tool);
    BODY* body = nullptr;
    {
        // The part's body is asked for only when the tool is ready, so a failed copy, move or
        // reversal ends before the part is touched. The block also closes the part before the
        // boolean.
        TsMeWriteAccess access(partId());
        auto* part = TsFwPart::cast(access.object());
        body = part != nullptr ? part->bodyToModify() : nullptr;
    }
    if (body == nullptr) {
        api_del_entity(tool);
        return kFailed;
    }
    // dwgInFields takes over a filed operation value unchecked, so a value that is neither cut nor
    // unite is stopped here, before the part's body changes.
    if (mOperation != kCut && mOperation != kUnite) {
        api_del_entity(tool);
        return kKernelFailed;
    }
    const outcome r = mOperation == kCut ? cut(tool, body) : api_unite(tool, body);
    if (!r.ok()) {
        api_del_entity(tool);
        return failKernel(r);
    }
    // The tool's faces now belong to the part's body, so the helper attributes are removed there.
    FwVolume::removeToolFaceAttribs(body);
    ENTITY_LIST lumps;
    api_get_lumps(body, lumps);
    // A cut that leaves no lump has taken the whole part away, which is reported as no
    // intersection instead of giving an empty part.
    if (lumps.count() == 0)
        return kNoIntersection;
    // A cut whose surface crosses no lump leaves the part as it was: nothing to cut.
    bool crossed = mOperation != kCut;
    ENTITY_LIST after;
    get_all_surfaces(body, after);
    // Looks for a surface of the result that carries this cut's tag. A plane that passes beside a
    // box leaves six surfaces, none tagged by this feature, so crossed stays false. The leaf is
    // compared because a tag holds the list of parent features too. A unite starts out as crossed
    // and skips the search.
    for (int i = 0; i < after.count() && !crossed; ++i)
        for (ATTRIB* a = find_attrib(after[i], get_ATTRIB_FW_TYPE(), ATTRIB_STAG_TYPE); a != nullptr && !crossed;
             a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), ATTRIB_STAG_TYPE))
            crossed = static_cast<ATTRIB_STAG*>(a)->featureId().leafFeature().id() == objectId();
    if (!crossed) {
        tsutPrintf("\nThe surface does not cross the part: nothing to cut.");
        return kNoIntersection;
    }
    // On the finished part an edge without exactly two face sides is an error. Two blocks that
    // touch along one edge, for example, give that edge four.
    if (hasNonManifoldEdges(body)) {
        tsutPrintf("%s", messageOrDefault("\nSurfcut produced nonmanifold body.", kMessageModule, 1));
        return kKernelFailed;
    }
    if (!hasFeatureColor()) {
        setFeatureColor(1);
        setFeatureColor(-1);
    }
    return kOk;
}

// --- transform --------------------------------------------------------------------------------

bool TsFwSurfCut::transformSurface(const TsGeMatrix3d& m) const
{
    // A released surface gives false, as does an entity that is no body or refuses the matrix. The
    // function is const because it changes the entity, not the feature.
    if (mSurface.isNull())
        return false;
    TsMeWriteAccess access(mSurface);
    auto* surface = TsDbBody::cast(access.object());
    return surface != nullptr && surface->transformBy(m) == Tsrn::eOk;
}

Fw::Status TsFwSurfCut::transformBy(const TsGeMatrix3d& xform)
{
    // A matrix with an infinite or undefined entry is ignored as a whole, so body, frame and
    // surface stay together.
    if (!finiteMatrix(xform))
        return kOk;
    if (mBody != nullptr) {
        assertWriteEnabled();
        checkDistributeHistory();
        api_bb_begin();
        const outcome r = transformBody(mBody, xform);
        outcome end(r.ok() ? 0 : r.error_number());
        api_bb_end(end);
        FwHistory::currentHistoryMgr().clearCurrentDelta();
    }
    const auto moveVector = [&](unit_vector& v) {
        // Directions take the rotation and scale of the matrix but not its shift. If the matrix
        // flattens an axis to nothing, the old direction is kept, as a zero vector cannot become a
        // unit vector.
        const TsGeVector3d g = TsGeVector3d(v.x(), v.y(), v.z()).transformBy(xform);
        if (g.length() > 1e-12)
            v = unit_vector(g.x, g.y, g.z);
    };
    // The remembered frame moves along with the body. If it stayed behind, the next compute would
    // see the move as one of the work point and apply it to the surface again.
    if (mFramePoint) {
        assertWriteEnabled();
        const TsGePoint3d p = TsGePoint3d(mFramePoint->x(), mFramePoint->y(), mFramePoint->z()).transformBy(xform);
        *mFramePoint = position(p.x, p.y, p.z);
    }
    if (mFrameX)
        moveVector(*mFrameX);
    if (mFrameY)
        moveVector(*mFrameY);
    if (surfaceIsBody()) {
        // While a deep clone runs the surface entity is left alone; the stored body and the frame
        // have already been moved above.
        if (TsFwEditorReactor::dcInProgress() != 0)
            return kOk;
        if (TsFwStaticData* data = TsFwDocInfo::currentStaticData();
            data != nullptr && data->deepCloneContextWithinThisCommand() != kCopyWithinCommand) {
            TsMeDatabaseMgr::fixupTransientDbrefs(0);
            const TsFwStaticData::Ids& cloned = data->listOfPartsDeepClonedWithinThisCommand();
            // A part cloned within this command, outside the kCopyWithinCommand context, likewise
            // keeps its surface entity where it is.
            if (std::find(cloned.begin(), cloned.end(), partId()) != cloned.end())
                return kOk;
        }
        // A selected surface is moved by the command itself. Moving it here as well would turn a
        // move by 5 into one by 10.
        if (inCurrentSelection(mSurface))
            return kOk;
        // The feature was moved without its surface being selected, so the surface is carried
        // along here.
        transformSurface(xform);
    } else if (!mSurface.isNull()) {
        const char* text = messageOrDefault("\nOperation invalidates surfcut. Please UNDO.", kMessageModule, 2);
        // The id is set but no body entity answers to it, so the surface cannot follow. At EXPERT
        // 5 or higher the notice is printed instead of stopping the user with an alert.
        if (expertLevel() >= 5)
            tsutPrintf("%s", text);
        else
            tsedAlert(text);
    }
    return kOk;
}

// --- erase ------------------------------------------------------------------------------------

Tsrn::ErrorStatus TsFwSurfCut::subErase(bool erasing)
{
    // During an undo or an aborted transaction the database restores the surface and this feature
    // by itself, so neither is touched here.
    if (!erasing || isUndoing() || isTransactionAborting())
        return Tsrn::eOk;
    // This has to come before the members change, so that the undo record written through
    // dwgOutFields still holds the stored body.
    assertWriteEnabled();
    if (!mSurface.isNull()) {
        // The reactor is taken off while the surface still exists; one left attached would be
        // notified of the erase that follows.
        uprootReactor();
        TsMeWriteAccess access(mSurface);
        // The user may have erased the surface already, and it is not erased twice.
        if (TsDbObject* surface = access.object(); surface != nullptr && !surface->isErased())
            surface->erase(true);
    }
    if (mBody != nullptr) {
        api_del_entity(mBody);
        // The pointer is cleared because the destructor deletes mBody as well.
        mBody = nullptr;
    }
    return TsFwConstructionFeat::subErase(erasing);
}

// --- names and listing ------------------------------------------------------------------------

const char* TsFwSurfCut::uiName() const { return messageOrDefault("SurfCut", kMessageModule, 7); }

TsMeDBString TsFwSurfCut::userName() const
{
    return TsMeDBString(messageOrDefault("Surf cut", kMessageModule, 5));
}

unsigned long TsFwSurfCut::customFilter() const { return FW_SURF_CUT_FEAT; }

void TsFwSurfCut::list() const
{
    TsFwLocalModFeat::list();
    tsutPrintf("\n  Operation: %s", mOperation == kUnite ? "Unite" : "Cut");
    tsutPrintf(isFlagBitOn(kReversed) ? "\n  Keeps the side the surface faces away from."
                                      : "\n  Keeps the side the surface faces.");
    tsutPrintf(mSurface.isNull() ? "\n  Surface: released (the stored copy is used)." : "\n  Surface: in the drawing.");
}

Fw::Status TsFwSurfCut::getConsumedSketch(TsFwFeatureTsMeDbRefArray& out) const
{
    // The work point's sketch is reported as used up by this cut.
    if (!mPoint.isNull())
        out.append(DbRef__TsFwFeature(mPoint.id()));
    return kOk;
}

void TsFwSurfCut::getAssociatedEntities(std::vector<TsDbObjectId>& out) const
{
    if (!mSurface.isNull())
        out.push_back(mSurface);
}

// --- record -------------------------------------------------------------------------------------

Tsrn::ErrorStatus TsFwSurfCut::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (const Tsrn::ErrorStatus es = TsFwLocalModFeat::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    // Body, placement, point and operation go to files and undo records alone; the other kinds of
    // filer get the base fields. dwgInFields makes the same test, and the two must agree.
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    filer->writeSoftPointerId(mSurface);
    // The flag tells the reader whether a body follows. Without a save hook in the kernel layer
    // none can be written, and the flag is then 0 even though mBody is set.
    const bool withBody = mBody != nullptr && tsdbKernelHooks().saveEntity != nullptr;
    filer->writeUInt8(withBody ? 1 : 0);
    if (withBody)
        if (const Tsrn::ErrorStatus es = tsdbAcisSaveEntityToDwgFiler(filer, mBody); es != Tsrn::eOk)
            return es;
    // The 16 values go out row by row, in the order in which dwgInFields reads them.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            filer->writeDouble(mPlacement(r, c));
    mPoint.dwgOutFields(filer);
    const bool withFrame = !mPoint.isNull() && mFramePoint && mFrameX && mFrameY;
    filer->writeUInt8(withFrame ? 1 : 0);
    // The point is written as its vector from the origin, so the three members go out alike as
    // nine numbers: point, x, y.
    if (withFrame)
        for (const vector& v : {*mFramePoint - position(0, 0, 0), vector(*mFrameX), vector(*mFrameY)}) {
            filer->writeDouble(v.x());
            filer->writeDouble(v.y());
            filer->writeDouble(v.z());
        }
    filer->writeUInt8(mOperation);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwSurfCut::dwgInFields(TsDbDwgFiler* filer)
{
    if (const Tsrn::ErrorStatus es = TsFwLocalModFeat::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    const bool undo = kind == TsDb::kUndoFiler;
    // The version decides which fields a file holds. The filer's own database is preferred, as
    // this object may not be in one yet.
    const TsFwVersion version = TsFwAppl::getDatabaseVersion(filer->database() ? filer->database() : database());
    // Undo reads into a live object, whose body has to go before the filed one takes its place.
    if (mBody != nullptr)
        api_del_entity(mBody);
    mBody = nullptr;
    filer->readObjectId(&mSurface);
    std::uint8_t hasBody = 0;
    filer->readUInt8(&hasBody);
    if (hasBody != 0) {
        ENTITY* restored = nullptr;
        if (const Tsrn::ErrorStatus es = tsdbAcisRestoreEntityFromDwgFiler(filer, restored); es != Tsrn::eOk)
            return es;
        // A restored entity that is not a body is deleted, since nothing else would own it.
        if (restored != nullptr && restored->identity() == BODY_TYPE)
            mBody = static_cast<BODY*>(restored);
        else if (restored != nullptr)
            api_del_entity(restored);
    }
    if (undo || !(version < kPlacementFiled)) {
        TsGeMatrix3d m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                filer->readDouble(&m(r, c));
        // A damaged placement is taken as none: the surface lies in part coordinates.
        mPlacement = finiteMatrix(m) ? m : TsGeMatrix3d();
    }
    if (undo || !(version < kPointFiled)) {
        mPoint.dwgInFields(filer);
        std::uint8_t hasFrame = 0;
        filer->readUInt8(&hasFrame);
        clearFrame();
        if (hasFrame != 0) {
            double d[9] = {};
            // All nine numbers are read before they are judged, because the operation follows them
            // in the record and would otherwise be read from the wrong place.
            for (double& v : d)
                filer->readDouble(&v);
            const bool finite = std::all_of(std::begin(d), std::end(d), [](double v) { return std::isfinite(v); });
            const vector x(d[3], d[4], d[5]), y(d[6], d[7], d[8]);
            // A damaged frame is left out as a whole. calcAndApplySurfaceTransform then does
            // nothing and the surface keeps its place.
            if (finite && x.len() > 1e-12 && y.len() > 1e-12) {
                mFramePoint = std::make_unique<position>(d[0], d[1], d[2]);
                mFrameX = std::make_unique<unit_vector>(normalise(x));
                mFrameY = std::make_unique<unit_vector>(normalise(y));
            }
        }
        std::uint8_t op = kCut;
        filer->readUInt8(&op);
        mOperation = op == 0 ? kCut : static_cast<OperationType>(op);
    } else {
        // Older files know neither work point nor operation: such a cut has no frame to follow and
        // always cuts.
        mPoint = DbRef<TsFwWorkPointSketch>();
        clearFrame();
        mOperation = kCut;
    }
    FwHistory::currentHistoryMgr().clearCurrentDelta();
    if (undo)
        mState = 0;
    return filer->filerStatus();
}

int TsFwSurfCut::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    if (const int st = TsFwLocalModFeat::replicateFrom(source, resolver); st != 0)
        return st;
    const auto* from = TsFwSurfCut::cast(&source);
    // Copying from itself has to stop here, since the next step would delete the very body to be
    // copied.
    if (from == nullptr || from == this)
        return 0;
    if (mBody != nullptr)
        api_del_entity(mBody);
    mBody = nullptr;
    // The replica gets a kernel body of its own, as each feature deletes its mBody. It is also
    // what the replica computes with if no surface entity can be made for it below.
    if (from->mBody != nullptr)
        api_copy_body(from->mBody, mBody);
    mPlacement = from->mPlacement;
    clearFrame();
    mPoint = DbRef<TsFwWorkPointSketch>();
    if (!from->mPoint.isNull()) {
        // The resolver gives the replica of the source's work point. Without a resolver both cuts
        // follow the same point.
        const TsDbObjectId made = resolver != nullptr
                                      ? resolver->refNewNode(DbRef<TsMeDGrNode>(from->mPoint.id()), 1).id()
                                      : from->mPoint.id();
        mPoint = DbRef<TsFwWorkPointSketch>(made);
        if (from->mFramePoint && from->mFrameX && from->mFrameY) {
            mFramePoint = std::make_unique<position>(*from->mFramePoint);
            mFrameX = std::make_unique<unit_vector>(*from->mFrameX);
            mFrameY = std::make_unique<unit_vector>(*from->mFrameY);
        }
    }
    mOperation = from->mOperation;
    // The reactor belongs to the source's surface, so the replica starts with none; plantOf plants
    // one for a cut whose reactor id is null.
    mReactor = TsDbObjectId();
    mState = 0;
    // The source already lives on its stored body, and the replica does the same.
    if (!from->surfaceIsBody()) {
        mSurface = TsDbObjectId();
        return 0;
    }
    // Outside a deep clone nobody else copies the surface, so a copy is made here and appended
    // beside the replica's part.
    if (TsFwEditorReactor::dcInProgress() == 0) {
        DbRef<TsDbBody> src(from->mSurface, TsDb::kForRead);
        TsDbBody* copy = src.isOpen() ? copySurfaceEntity(*src.get()) : nullptr;
        src.release();
        mSurface = TsDbObjectId();
        if (copy == nullptr)
            return 0;
        DbRef<TsDbBlockTableRecord> owner(partOwner(), TsDb::kForWrite);
        TsDbObjectId id;
        if (!owner.isOpen() || owner->appendTsDbEntity(id, copy) != Tsrn::eOk) {
            // Before the append succeeds the copy belongs to this function. Failing here still
            // returns 0, because the replica has the stored body to work with.
            delete copy;
            return 0;
        }
        copy->close();
        mSurface = id;
        return 0;
    }
    TsDbIdMapping* map = TsFwEditorReactor::dcMap();
    if (map != nullptr) {
        TsDbIdPair pair(from->mSurface, TsDbObjectId(), false);
        // The clone operation may have copied the surface already, for instance when it was
        // selected with the part. That clone is used, so no second one appears.
        if (map->compute(pair) && !pair.value().isNull()) {
            mSurface = pair.value();
            return 0;
        }
    }
    DbRef<TsDbBody> src(from->mSurface, TsDb::kForRead);
    if (!src.isOpen()) {
        mSurface = TsDbObjectId();
        return 0;
    }
    TsDbObject* clone = nullptr;
    const int kind = static_cast<int>(TsFwEditorReactor::dcContext());
    TsDbObject* owner = TsFwEditorReactor::dcOwner();
    // These contexts clone through wblockClone, the rest through deepClone; without an id mapping
    // no clone is made.
    if (map != nullptr && (kind == 3 || kind == 7 || kind == 9 || kind == 11)) {
        src->wblockClone(owner, clone, *map, TsFwEditorReactor::dcPrimary());
        // The clone alone comes back into part coordinates; the source drawing's
        // surface stays where it is.
        if (auto* body = TsDbBody::cast(clone); body != nullptr && !mPlacement.isEqualTo(TsGeMatrix3d()) &&
                                                  owner != nullptr && DbUtil::getMSpace(owner->database()) ==
                                                                          owner->objectId()) {
            // With a placement that shifts by (10,0,0), a clone lying at (12,0,0) in model space
            // goes to (2,0,0). The placement is then reset to the identity, as the clone now lies
            // in part coordinates and must not be moved back again.
            body->transformBy(mPlacement.inverse());
            mPlacement = TsGeMatrix3d();
        }
    } else if (map != nullptr) {
        src->deepClone(owner, clone, *map, TsFwEditorReactor::dcPrimary());
    }
    // When no clone was made the id is null, which makes computeCut fall back on the stored body.
    mSurface = clone != nullptr ? clone->objectId() : TsDbObjectId();
    if (clone != nullptr)
        clone->close();
    return 0;
}
