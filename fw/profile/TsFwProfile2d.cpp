/*
 * Turns the loops of a sketch into kernel wire bodies, places them in model space and keeps the
 * loop list sound through audit, erase, filing and migration. Wire requests run from placement()
 * through buildLoops(), which works in sketch coordinates, to FwProfile::placeBody(); compute()
 * takes the same path just to learn its status. The descriptor list is the shared state: this
 * object owns the raw pointers, so code that replaces or drops loops deletes the old ones. Writing
 * to the list needs the object open for write, and the base sketch's step comes before the
 * profile's own in compute, audit, erase, filing and migration.
 */
#include "profile/TsFwProfile2d.h"

#include "profile/FwProfileKernel.h"

#include "acisutil/FwKernelBulletin.h"
#include "app/TsFwAppl.h"
#include "depid/FwArrayInstance.h"
#include "depid/TsFwDepRefId.h"
#include "part/TsFwPart.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/work/TsFwDatumPlane.h"
#include "sketch/SketchMigration.h"
#include "sketch/TsFwSketchReactor.h"
#include "sketch/TsFwVirtualCurve.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbCurve.h>
#include <tsme/TsMeAuditContext.h>

#include <cmath>

FW_DEFINE_RUNTIME(TsFwProfile2d, TsFwConstrainedSketch)

namespace {
// More loops than a profile can sensibly hold: a damaged count.
constexpr std::int32_t kMaxDescriptors = 1 << 16;
constexpr Fw::Status kSelfIntersecting = static_cast<Fw::Status>(5067);
} // namespace

TsFwProfile2d::TsFwProfile2d(const DbRef__TsFwPart& part, const TsDbObjectId& plane,
                             const DbRef<TsFwConstraintGroup>& group, const TsFwProfileDescriptorTsMePtrList& descriptors)
    : TsFwConstrainedSketch(part, plane, group), mDescriptors(descriptors)
{}

TsFwProfile2d::~TsFwProfile2d() { deleteDescriptors(); }

void TsFwProfile2d::deleteDescriptors()
{
    // Null entries may be in the list, and delete accepts them. Clearing afterwards matters
    // because an erased profile comes here again from its destructor.
    for (TsFwProfileDescriptor* d : mDescriptors)
        delete d;
    mDescriptors.clear();
}

void TsFwProfile2d::setProfileDescriptors(const TsFwProfileDescriptorTsMePtrList& descriptors)
{
    assertWriteEnabled();
    // The old descriptors die before the new list is copied, so the given list must not hold a
    // pointer that is still in mDescriptors, nor be the list ptrlstProfiles() returns.
    deleteDescriptors();
    mDescriptors = descriptors;
}

Fw::Status TsFwProfile2d::placement(TsGeMatrix3d& out) const
{
    DbRef<TsFwDatumOrientedPlane> plane(sketchPlane(), TsDb::kForRead);
    if (!plane.isOpen())
        return Fw::eGenericError;
    // The rightmost matrix acts first on a sketch point.
    out = matPatternTransform() * plane->matPatternTransform() * plane->getTransform();
    return Fw::eOk;
}

TsGeMatrix3d TsFwProfile2d::matPatternTransform() const
{
    return FwDepId::nodeInstanceTransform(hasPatternTransform(), TsGeMatrix3d());
}

bool TsFwProfile2d::getPlane(plane& out) const
{
    DbRef<TsFwDatumOrientedPlane> oriented(sketchPlane(), TsDb::kForRead);
    if (!oriented.isOpen())
        return false;
    TsGePoint3d root;
    TsGeVector3d normal(0, 0, 1);
    plane work;
    bool placed = false;
    {
        // The inner scope closes the work plane as soon as its plane has been read into work.
        DbRef<TsFwDatumPlane> p(oriented->rDatumPlane(), TsDb::kForRead);
        placed = p.isOpen() && p->getPlane(work);
    }
    if (placed) {
        root.set(work.root_point.x(), work.root_point.y(), work.root_point.z());
        normal.set(work.normal.x(), work.normal.y(), work.normal.z());
    } else {
        // Without a work plane the start values are the sketch origin (0,0,0) and the Z direction,
        // carried by the sketch plane's own transform. The work plane's values skip this step, as
        // they already are a placed plane.
        const TsGeMatrix3d m = oriented->getTransform();
        root.transformBy(m);
        normal.transformBy(m);
    }
    if (!oriented->hasPatternTransform()) {
        const TsGeMatrix3d pattern = oriented->matPatternTransform();
        root.transformBy(pattern);
        normal.transformBy(pattern);
    }
    const TsGeMatrix3d own = matPatternTransform();
    root.transformBy(own);
    normal.transformBy(own);
    const double len = normal.length();
    // Written as !(len > 1e-12) so that a NaN length fails as well as a tiny one. One infinite or
    // NaN coordinate makes the sum non-finite, so a single test covers the three. out is still
    // untouched here.
    if (!(len > 1e-12) || !std::isfinite(len) || !std::isfinite(root.x + root.y + root.z))
        return false;
    // The transforms may have scaled the normal, so it is divided by its length: (0,0,2) becomes
    // (0,0,1).
    out = plane(position(root.x, root.y, root.z), unit_vector(normal.x / len, normal.y / len, normal.z / len));
    return true;
}

// Builds one loop, or merges all of them into the first loop's body. With loops A, B and C, A
// becomes out, B is tested against A and merged, then C is tested against A and B together. The
// caller owns the body in out; after a failure out is null.
Fw::Status TsFwProfile2d::buildLoops(BODY*& out, int loop, bool unite, bool* met) const
{
    out = nullptr;
    const int reversed = reversedProfile() ? 1 : 0;
    if (loop >= 0) {
        // A null entry at a valid index fails just like an index past the end.
        if (loop >= static_cast<int>(mDescriptors.size()) || mDescriptors[loop] == nullptr)
            return Fw::eGenericError;
        return mDescriptors[loop]->buildWire(reversed, out);
    }
    for (const TsFwProfileDescriptor* d : mDescriptors) {
        BODY* w = nullptr;
        const Fw::Status st = d != nullptr ? d->buildWire(reversed, w) : Fw::eGenericError;
        if (st != Fw::eOk) {
            // One bad loop fails the whole request, so what was merged so far is deleted rather
            // than handed out as a partial profile.
            if (out != nullptr)
                api_del_entity(out);
            out = nullptr;
            return st;
        }
        if (out == nullptr) {
            out = w;
            continue;
        }
        // Loops of one profile may not meet; the display takes them as they are.
        const bool meet = (unite || met != nullptr) && FwProfile::wiresMeet(w, out);
        // met is not null here: without unite, meet can only be true when met was given. With
        // neither unite nor met, the loops are combined without a meeting test.
        if (meet && !unite) {
            *met = true;
            api_combine_body(w, out);
            continue;
        }
        // Meeting loops are turned into a failed outcome so that they share the clean-up below
        // with a combine that failed. At that point w and out are still two bodies and both are
        // deleted; after a good combine w is not used again.
        const outcome r = meet ? outcome(GKR_BOOLEAN_FAILED) : api_combine_body(w, out);
        if (!r.ok()) {
            api_del_entity(w);
            FwProfile::printMessage(7, "\nProfile is self-intersecting.");
            api_del_entity(out);
            out = nullptr;
            return Fw::eGenericError;
        }
    }
    // An empty descriptor list ends here with out still null, which counts as a failure.
    return out != nullptr ? Fw::eOk : Fw::eGenericError;
}

Fw::Status TsFwProfile2d::getWire(BODY*& out, int checkSelfIntersection, SketchVisitor*, int loop)
{
    // out is filled at the very end, so on each failure the caller sees null and has nothing to
    // delete.
    out = nullptr;
    TsGeMatrix3d m;
    if (mDescriptors.empty() || sketchPlane().isNull() || placement(m) != Fw::eOk)
        return Fw::eGenericError;
    outcome r;
    FwAcisUtil::FwKernelBulletin board(r);
    BODY* body = nullptr;
    const Fw::Status st = buildLoops(body, loop, true);
    if (st != Fw::eOk) {
        // buildLoops reports by Status, so the failure is also put into r, the outcome the board
        // was built on. The caller still gets the loop's own status.
        r = outcome(GKR_GEOMETRY_FAILED);
        return st;
    }
    r = FwProfile::placeBody(body, m);
    if (!r.ok())
        return Fw::eGenericError;
    if (checkSelfIntersection != 0) {
        bool crossing = false;
        // Each wire is tested against itself; loops that meet one another were already refused by
        // buildLoops. After the first crossing the remaining wires are not tested.
        for (ENTITY* w : body->entities(GK_WIRE))
            crossing = crossing || FwProfile::checkWireSelfInters(static_cast<WIRE*>(w));
        if (crossing) {
            FwProfile::printMessage(7, "\nProfile is self-intersecting.");
            // The kernel calls succeeded and r is still ok in this case, so the body is deleted
            // explicitly.
            api_del_entity(body);
            return kSelfIntersecting;
        }
    }
    out = body;
    return Fw::eOk;
}

Fw::Status TsFwProfile2d::getWireForPointDisplay(BODY*& out, bool* selfIntersecting)
{
    out = nullptr;
    bool met = false;
    // Cleared before the first exit and set again only on success, so false after a failed call
    // says nothing about the loops.
    if (selfIntersecting != nullptr)
        *selfIntersecting = false;
    TsGeMatrix3d m;
    if (mDescriptors.empty() || placement(m) != Fw::eOk)
        return Fw::eGenericError;
    outcome r;
    FwAcisUtil::FwKernelBulletin board(r);
    BODY* body = nullptr;
    // -1 asks for all loops. Without unite, meeting loops do not fail the call but set met.
    if (buildLoops(body, -1, false, &met) != Fw::eOk) {
        r = outcome(GKR_GEOMETRY_FAILED);
        return Fw::eGenericError;
    }
    // The other bounded host curves of the sketch, as open wires.
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    DbRef<TsFwConstraintGroup> group(refConstraintGroup().id(), TsDb::kForRead);
    if (group.isOpen())
        group->getGeometryNodes(nodes);
    for (int i = 0; i < nodes.length(); ++i) {
        bool inLoop = false;
        // Geometry that belongs to a loop is already in body; adding it again would draw it twice.
        for (const TsFwProfileDescriptor* d : mDescriptors)
            inLoop = inLoop || (d != nullptr && d->geometry().contains(nodes[i].id()));
        if (inLoop)
            continue;
        DbRef<TsFwConstrainedGeometry> node(nodes[i].id(), TsDb::kForRead);
        if (!node.isOpen())
            continue;
        DbRef<TsFwVirtualGeometry> vg(node->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        const auto* vc = vg.isOpen() ? TsFwVirtualCurve::cast(vg.get()) : nullptr;
        DbRef<TsDbCurve> hostCurve;
        // Points, unbounded curves and records without a host curve have no two ends to build a
        // wire between, so they are left out.
        if (vc == nullptr || vc->isBounded() == 0 || !vc->getContainedTsDbCurve(hostCurve))
            continue;
        // The curve belongs to c and is freed at the end of the iteration; cs merely lends it to
        // the call.
        std::unique_ptr<curve> c(node->pMakeAcisCurve());
        if (!c)
            continue;
        const TsGePoint3d s = vc->startPoint(), e = vc->endPoint();
        // Two points and one curve make a single open edge (the 0 means not closed). It is added
        // before placeBody, so m moves it together with the loops.
        const position pts[2] = {position(s.x, s.y, s.z), position(e.x, e.y, e.z)};
        curve* cs[1] = {c.get()};
        BODY* added = nullptr;
        api_build_wire(body, 0, 2, pts, cs, added);
    }
    r = FwProfile::placeBody(body, m);
    if (!r.ok())
        return Fw::eGenericError;
    if (selfIntersecting != nullptr)
        *selfIntersecting = met;
    out = body;
    return Fw::eOk;
}

// The base profile has no laminar body to give and always fails; a kind that can make one
// overrides this.
Fw::Status TsFwProfile2d::getLaminarBody(BODY*& out, bool)
{
    out = nullptr;
    return Fw::eGenericError;
}

Fw::Status TsFwProfile2d::getLaminarBodies(ENTITY_LIST&, bool, SketchVisitor*) { return Fw::eGenericError; }

bool TsFwProfile2d::isValidProfileTagging() const
{
    // One loop may have any segment number; the limit starts with the second loop. A maxIndex
    // equal to the limit still passes.
    if (mDescriptors.size() <= 1)
        return true;
    for (const TsFwProfileDescriptor* d : mDescriptors)
        if (d != nullptr && d->maxIndex() > TsFwProfileDescriptor::kMaxMultiLoopSegment) {
            FwProfile::printMessage(14, "\nMultiple loop profile has loop with too many segments.");
            return false;
        }
    return true;
}

// A null body fails without a kernel call. After a failure the caller's pointer is null, so the
// deleted body cannot be used or deleted again.
bool TsFwProfile2d::makeLaminar(BODY*& body)
{
    ENTITY_LIST made;
    const outcome r = body != nullptr ? api_cover_sheet(body, nullptr, made, 0) : outcome(GKR_NULL_ARGUMENT);
    if (r.ok())
        return true;
    if (body != nullptr)
        api_del_entity(body);
    body = nullptr;
    return false;
}

// Keeps the same contract as makeLaminar: on failure the body is deleted and the caller's pointer
// cleared.
bool TsFwProfile2d::coverContour(BODY*& body)
{
    outcome r;
    if (body != nullptr && FwProfile::coverUpward(body, r))
        return true;
    if (body != nullptr)
        api_del_entity(body);
    body = nullptr;
    return false;
}

Fw::Status TsFwProfile2d::getSketchFixedPoint(DbRef<TsFwConstrainedPoint>* out) const
{
    if (out != nullptr)
        *out = DbRef<TsFwConstrainedPoint>();
    DbRef<TsFwConstraintGroup> group(refConstraintGroup().id(), TsDb::kForRead);
    if (!group.isOpen() || out == nullptr)
        return Fw::eGenericError;
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    group->getGeometryNodes(nodes);
    for (int i = 0; i < nodes.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> n(nodes[i].id(), TsDb::kForRead);
        if (!n.isOpen() || TsFwConstrainedLine::cast(n.get()) == nullptr)
            continue;
        DbRef<TsFwVirtualGeometry> vg(n->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        const auto* vc = vg.isOpen() ? TsFwVirtualCurve::cast(vg.get()) : nullptr;
        // Construction lines and unbounded lines do not count as drawn geometry here.
        if (vc == nullptr || vc->isConstruction() != 0 || vc->isBounded() == 0)
            continue;
        // A line whose start has no point node within 1e-6 does not end the search; the next line
        // is tried.
        const DbRef<TsFwConstrainedPoint> p = group->refFindPoint(vc->startPoint(), 1e-6);
        if (!p.id().isNull()) {
            *out = p;
            return Fw::eOk;
        }
    }
    // Second pass, reached when no line gave a point: the first point node in group order is
    // taken.
    for (int i = 0; i < nodes.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> n(nodes[i].id(), TsDb::kForRead);
        if (n.isOpen() && TsFwConstrainedPoint::cast(n.get()) != nullptr) {
            *out = DbRef<TsFwConstrainedPoint>(nodes[i].id());
            return Fw::eOk;
        }
    }
    // Released first because firstCircleCentre opens the group again and may have a centre point
    // made in it.
    group.release();
    // A sketch of circles only holds at the first circle's centre (0 even without one).
    return firstCircleCentre(*out) ? Fw::eOk : Fw::eGenericError;
}

void TsFwProfile2d::unconsume()
{
    backup();
    setFlagBitOff(kConsumed);
}

Fw::Status TsFwProfile2d::compute(const TsFwComputeContext&)
{
    // The caller's context is not used; the sketch is computed with the default as-normal context.
    const Fw::Status st = TsFwConstrainedSketch::compute(TsFwComputeAsNormalContext::defaultContext());
    if (st != Fw::eOk)
        return st;
    BODY* body = nullptr;
    // The wire is built just for its status, with the crossing check on, and then thrown away. A
    // failed getWire leaves body null.
    const Fw::Status wire = getWire(body, 1, nullptr, -1);
    if (body != nullptr)
        api_del_entity(body);
    return wire;
}

void TsFwProfile2d::scanRefs(std::vector<TsDbObjectId>& refs) const
{
    TsFwConstrainedSketch::scanRefs(refs);
    for (const TsFwProfileDescriptor* d : mDescriptors)
        for (int i = 0; d != nullptr && i < d->geometry().length(); ++i)
            refs.push_back(d->geometry()[i].id());
}

int TsFwProfile2d::audit(int& errorsFound, int& errorsFixed)
{
    const int r = TsFwConstrainedSketch::audit(errorsFound, errorsFixed);
    // The sketch's audit may have erased the profile, and then there are no loops left to look at.
    if (isErased())
        return r;
    bool removed = false;
    // Runs backwards so that erasing an entry does not shift those still to be visited: with loops
    // 1 and 2 of 0..2 invalid, 2 goes, then 1, and 0 stays in place.
    for (std::size_t i = mDescriptors.size(); i-- > 0;)
        if (mDescriptors[i] == nullptr || mDescriptors[i]->isValid() == 0) {
            // Asked for when a loop really goes, so an audit that removes nothing does not touch
            // the write state here.
            assertWriteEnabled();
            delete mDescriptors[i];
            mDescriptors.erase(mDescriptors.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    if (!removed)
        return r;
    // However many loops were removed, they count as one error found and one fixed.
    ++errorsFound;
    ++errorsFixed;
    // Reached after a removal only; a profile that had no loops to begin with has already returned
    // and is not erased.
    if (mDescriptors.empty() && !isFlagBitOn(kKeepSketch))
        erase();
    return 1;
}

int TsFwProfile2d::audit(TsMeAuditContext& context)
{
    if (isErased())
        return 0;
    int invalid = 0;
    for (const TsFwProfileDescriptor* d : mDescriptors)
        if (d == nullptr || d->isValid() == 0)
            ++invalid;
    // Composed before the fixing audit runs, because afterwards the invalid loops are gone and can
    // no longer be counted.
    const std::string what = std::string(isA()->name()) + " " + objectId().handle().toString() + ": " +
                             std::to_string(invalid) + " loop(s) whose geometry is gone";
    if (!context.fixErrors()) {
        if (invalid > 0) {
            context.errorsFound(1);
            context.report().report(what);
        }
        return 0;
    }
    // A failed upgrade is accepted when the object is already open for write; otherwise nothing
    // can be fixed.
    if (upgradeOpen() != Tsrn::eOk && !isWriteEnabled())
        return 0;
    int found = 0, fixed = 0;
    const std::size_t before = mDescriptors.size();
    audit(found, fixed);
    // An erased profile counts as removed whatever its list size.
    const bool removed = isErased() || mDescriptors.size() < before;
    // The line of the removed loops comes first: the sketch's own findings
    // have no description of their own.
    if (removed)
        context.report().report(what + (isErased() ? "; the profile is erased" : "; removed"));
    context.errorsFound(found);
    context.errorsFixed(fixed);
    return removed ? 1 : 0;
}

Fw::Status TsFwProfile2d::objectModifiedMarkingPart(const TsDbObject* object)
{
    const Fw::Status st = TsFwConstrainedSketch::objectModified(object);
    if (st != Fw::eOk)
        return st;
    if (isConsumed() || hasExternalDependents()) {
        DbRef<TsFwPart> p(part().id(), TsDb::kForWrite);
        // Nothing in the part is changed; the assert alone makes it count as modified.
        if (p.isOpen())
            p->assertWriteEnabled();
    }
    return st;
}

bool TsFwProfile2d::isBoundToAny(const TsDbObjectId& geometry, const TsMeDGrNodeTsMeDbRefArray& ids)
{
    DbRef<TsFwConstrainedGeometry> g(geometry, TsDb::kForRead);
    // A geometry node that does not open passes a null id on, so the record does not open either
    // and the answer is false. Geometry whose id is not a TsFwDepRefId is bound to nothing and
    // also gives false.
    DbRef<TsFwVirtualGeometry> r(g.isOpen() ? g->refTsFwVirtualGeometry().id() : TsDbObjectId(), TsDb::kForRead);
    const TsFwDepRefId* dep = r.isOpen() ? TsFwDepRefId::cast(&r->getGeometryID()) : nullptr;
    if (dep == nullptr)
        return false;
    for (int i = 0; i < ids.length(); ++i)
        if (ids[i].id() == dep->ref().id())
            return true;
    return false;
}

bool TsFwProfile2d::bHasModelEdge(const TsMeDGrNodeTsMeDbRefArray& ids) const
{
    for (const TsFwProfileDescriptor* d : mDescriptors)
        for (int i = 0; d != nullptr && i < d->length(); ++i)
            if (isBoundToAny(d->geometry()[i].id(), ids))
                return true;
    return false;
}

Tsrn::ErrorStatus TsFwProfile2d::subErase(bool erasing)
{
    // Undo, an aborting transaction and an unerase leave the list alone; dwgInFields replaces the
    // loops when the undo filer is read back.
    const bool erasingNow = erasing && !isUndoing() && !isTransactionAborting();
    // A sketch that refuses to go keeps its loops too.
    if (const Tsrn::ErrorStatus es = TsFwConstrainedSketch::subErase(erasing); es != Tsrn::eOk)
        return es;
    if (erasingNow)
        deleteDescriptors(); // the sketch's erase backed the profile up with them
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsFwProfile2d::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwConstrainedSketch::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Other filers, such as those that copy, get no loops: a copy receives its own through
    // replicateSketchNodes. dwgInFields must test the same filer types, or the stream goes out of
    // step.
    if (filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler) {
        filer->writeInt32(static_cast<std::int32_t>(mDescriptors.size()));
        for (const TsFwProfileDescriptor* d : mDescriptors) {
            // A null entry is written as an empty descriptor, so the count matches the records
            // that follow: three entries with a null in the middle still write three records.
            const TsFwProfileDescriptor empty;
            (d != nullptr ? d : &empty)->dwgOutFields(filer);
        }
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwProfile2d::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwConstrainedSketch::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filer->filerType() != TsDb::kFileFiler && filer->filerType() != TsDb::kUndoFiler)
        return filer->filerStatus();
    deleteDescriptors();
    std::int32_t count = 0;
    if (filer->readInt32(&count) != Tsrn::eOk)
        return filer->filerStatus();
    // Tested before anything is allocated; 65536 is the largest count accepted.
    if (count < 0 || count > kMaxDescriptors)
        return Tsrn::eInvalidInput;
    const TsFwVersion version = TsFwAppl::getDatabaseVersion(database());
    for (std::int32_t i = 0; i < count; ++i) {
        auto* d = new TsFwProfileDescriptor;
        // Put in the list before it is read, so the list owns it and it is freed later even when
        // reading fails halfway.
        mDescriptors.push_back(d);
        const Tsrn::ErrorStatus st = d->dwgInFields(filer, version);
        if (st != Tsrn::eOk)
            return st;
    }
    return filer->filerStatus();
}

int TsFwProfile2d::migrate(const DbRef<TsFwConstraintGroup>& newGroup, FwSketchLoopList& newLoops)
{
    if (TsFwConstrainedSketch::migrate(newGroup, newLoops) == 0)
        return 0;
    // The old group's id must be taken before setConstraintGroup replaces it, since the old group
    // is needed for the carry-over and is erased later.
    const DbRef<TsFwConstraintGroup> oldGroup(refConstraintGroup().id());
    setConstraintGroup(newGroup);
    // A second list of the same pointers, which does not own them; setProfileDescriptors deletes
    // the current loops further down.
    FwSketchLoopList own(mDescriptors.begin(), mDescriptors.end());
    if (migrateConstraintGroup(newGroup, oldGroup, newLoops, own) == 0)
        return 0;
    TsFwProfileDescriptorTsMePtrList taken;
    // A loop of another type becomes null here and is caught by the last check, which returns 0.
    for (FwSketchLoop* l : newLoops)
        taken.push_back(dynamic_cast<TsFwProfileDescriptor*>(l));
    setProfileDescriptors(taken);
    // Host curves the old group still names stay in the drawing.
    blockSketchGeomAutoErase();
    {
        DbRef<TsFwConstraintGroup> old(oldGroup.id(), TsDb::kForWrite);
        if (old.isOpen())
            old->erase();
    }
    // The scope above has closed the erased old group before automatic erasing is switched on
    // again.
    enableSketchGeomAutoErase();
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    {
        DbRef<TsFwConstraintGroup> g(newGroup.id(), TsDb::kForRead);
        if (!g.isOpen())
            return 0;
        g->getGeometryNodes(nodes);
    }
    // From here on a 0 comes after the switch: the profile already stands on the new group and
    // loops, and the old group has been erased.
    for (int i = 0; i < nodes.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> n(nodes[i].id(), TsDb::kForRead);
        if (n.isOpen() && n->auditNode())
            return 0;
    }
    for (const TsFwProfileDescriptor* d : mDescriptors)
        if (d == nullptr || d->isValid() == 0)
            return 0;
    return 1;
}
