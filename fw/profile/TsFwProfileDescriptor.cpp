/*
 * Turns a stored list of sketch nodes into a tagged kernel wire and then a sheet, and files that
 * list. Entry i of the node list and entry i of the number list belong together, so turning the
 * loop moves both in step. Building a wire reads points and curves from the database, orients the
 * curves between their end positions, leaves out collapsed ones and then tags vertices and coedges
 * from the numbers and the loop index. The sheet starts from that same wire. Reading and writing
 * must keep one field order.
 */
#include "profile/TsFwProfileDescriptor.h"

#include "profile/FwProfileKernel.h"

#include "acisutil/FwKernelBulletin.h"

#include "depid/ATTRIB_PROFTAG.h"
#include "depid/TsFwDepRefId.h"
#include "depmgr/TsFwErrorMgr.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwVirtualCurve.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeUGrNode.h>

#include <cmath>
#include <memory>
#include <unordered_set>

namespace {
// Files before this modeller version hold no loop index.
const TsFwVersion kLoopIndexFiled(4, 0, 0, 0);
// More entries than a loop can sensibly hold: a damaged count.
constexpr std::int32_t kMaxEntries = 1 << 20;

// Reading and writing both ask this, so the two sides agree on which filers carry the fields; with
// other filers nothing is moved and the descriptor stays as it is.
bool filesFields(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}

position kernelPoint(const TsGePoint3d& p) { return position(p.x, p.y, p.z); }

// Turns a kernel curve round in place: the same points, run the other way.
void negate(curve& c)
{
    if (c.type() == straight_type) {
        auto& s = static_cast<straight&>(c);
        s.direction = unit_vector(-s.direction.x(), -s.direction.y(), -s.direction.z());
    } else if (c.type() == ellipse_type) {
        // Only the normal is flipped. The major axis stays, so the curve keeps its zero point
        // while its parameter runs the other way.
        auto& e = static_cast<ellipse&>(c);
        e.normal = unit_vector(-e.normal.x(), -e.normal.y(), -e.normal.z());
    }
    c.refresh();
}

// A spline has no fields to turn: the kernel's edge from a to b runs along a
// reversed copy of it, which takes its place (unchanged when none is made).
void turnSpline(curve& c, const position& a, const position& b)
{
    EDGE* e = nullptr;
    if (!api_make_edge_from_curve(c, a, b, e).ok() || e == nullptr)
        return;
    // The spline is copied out by value before the edge is deleted, because the edge's geometry
    // goes with it. The type test guards the cast.
    if (e->geometry() != nullptr && e->geometry()->equation().type() == intcurve_type)
        static_cast<intcurve&>(c) = static_cast<const intcurve&>(e->geometry()->equation());
    api_del_entity(e);
}

// The kernel curve of curve entry `node`, turned to run from a to b (step 4 of
// building a wire).
void orient(curve& c, const TsFwVirtualCurve* vg, bool fromModel, std::int32_t indexValue, int reversed,
            const position& a, const position& b)
{
    // On a curve without a period the parameters of the ends settle the direction: with a at 5 and
    // b at 2 the curve is turned.
    if (!c.periodic()) {
        if (c.param(b) < c.param(a)) {
            if (c.type() == intcurve_type)
                turnSpline(c, a, b);
            else
                negate(c);
        }
        return;
    }
    // The normal is first brought to +Z, or to -Z when reversed is set, so the tests below start
    // from a known direction whatever the sketch stored.
    if (c.type() == ellipse_type) {
        const double nz = static_cast<ellipse&>(c).normal.z();
        if (reversed == 0 ? nz < 0 : nz > 0)
            negate(c);
    }
    // For a curve taken from model topology the stored bit decides and the end positions are not
    // consulted.
    if (fromModel) {
        if ((indexValue & TsFwProfileDescriptor::kReversedPeriodic) != 0)
            negate(c);
        return;
    }
    const double period = c.param_period();
    double p1 = c.param(a);
    double p2 = c.param(b);
    if (vg == nullptr || vg->isBounded() == 0) {
        // Without bounds the shorter way round is taken. With a period of 6.28, p1 = 0.5 and p2 =
        // 6.0 lie more than half a period apart, so the short way runs backwards over the seam and
        // the curve is turned; p1 = 6.0 and p2 = 0.5 cross the seam forwards and it stays.
        if (std::fabs(p2 - p1) > period / 2 ? p1 < p2 : p1 > p2)
            negate(c);
        return;
    }
    double s = c.param(kernelPoint(vg->startPoint()));
    double e = c.param(kernelPoint(vg->endPoint()));
    // The same position can be read as 0 at one side of the seam and as a full period at the
    // other. When p1 and s differ by one period, s is moved to p1's side; e follows p2 likewise.
    if (std::fabs(std::fabs(p1 - s) - period) < resabs)
        s += p1 > s ? period : -period;
    if (std::fabs(std::fabs(p2 - e) - period) < resabs)
        e += p2 > e ? period : -period;
    // A start above the end means the bounded arc crosses the seam, so ends lying before s are
    // lifted by a period. With s = 5 and e = 1, p1 = 5 and p2 = 1 become 5 and 7.28 and the curve
    // stays; the opposite ends give 7.28 and 5 and it is turned. The small tolerance keeps an end
    // that coincides with s from being lifted.
    if (s > e) {
        if (p1 - s < -1e-6)
            p1 += period;
        if (p2 - s < -1e-6)
            p2 += period;
    }
    if (p2 < p1)
        negate(c);
}
} // namespace

// Repeated ids keep their first place, and nodes that open but are no geometry are left out. The
// rest is rotated, not sorted: curve A, point P, curve B, point Q becomes P, B, Q, A with numbers
// 0 to 3.
TsFwProfileDescriptor::TsFwProfileDescriptor(const TsMeUGrNodeTsMeDbRefArray& loop)
{
    std::vector<TsDbObjectId> nodes;
    std::unordered_set<TsDbObjectId> seen;
    for (int i = 0; i < loop.length(); ++i) {
        const TsDbObjectId id = loop[i].id();
        if (!seen.insert(id).second)
            continue;
        DbRef<TsMeUGrNode> node(id, TsDb::kForRead);
        // A node whose class cannot be told is taken as geometry.
        if (node.isOpen() && TsFwConstrainedGeometry::cast(node.get()) == nullptr)
            continue;
        nodes.push_back(id);
    }
    std::size_t first = 0;
    if (nodes.size() > 1)
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            // A node that does not open counts as a point here too. With no such node, first stays
            // 0 and the order is unchanged.
            DbRef<TsMeUGrNode> node(nodes[i], TsDb::kForRead);
            if (!node.isOpen() || TsFwConstrainedPoint::cast(node.get()) != nullptr) {
                first = i;
                break;
            }
        }
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        mGeometry.append(nodes[(first + k) % nodes.size()]);
        mIndex.append(static_cast<std::int32_t>(k));
    }
}

// With loop index 0 the copy's tags are the plain 16-bit numbers until a loop index is set.
TsFwProfileDescriptor::TsFwProfileDescriptor(const TsFwProfileDescriptor& other)
    : mGeometry(other.mGeometry), mIndex(other.mIndex), mLoopIndex(0)
{}

TsFwProfileDescriptor& TsFwProfileDescriptor::operator=(const TsFwProfileDescriptor& other)
{
    mGeometry = other.mGeometry;
    mIndex = other.mIndex;
    mLoopIndex = other.mLoopIndex;
    return *this;
}

// The cast drops the bits above the number and restores its sign: 0x20005 gives 5, and a low half
// of 0xFFFF gives -1.
int TsFwProfileDescriptor::index(int i) const
{
    if (i < 0 || i >= mIndex.length())
        return 0;
    return static_cast<std::int16_t>(mIndex[i] & 0xFFFF);
}

// The value replaces the whole entry, so bits such as kReversedPeriodic survive only if the caller
// passes them in. Gaps are filled with 0, and a negative position is ignored.
void TsFwProfileDescriptor::setIndex(int i, int value)
{
    if (i < 0)
        return;
    while (mIndex.length() <= i)
        mIndex.append(0);
    mIndex[i] = value;
}

// Runs over the geometry entries, so numbers stored past the end of the geometry do not count and
// entries without a number count as 0.
int TsFwProfileDescriptor::maxIndex() const
{
    int m = 0;
    for (int i = 0; i < mGeometry.length(); ++i)
        m = std::max(m, index(i));
    return m;
}

// Without a loop index the low 16 bits are the tag. Otherwise six bits of loop index sit above ten
// bits of segment number: loop 2, segment 5 gives 2 * 1024 + 5 = 2053. A change of layout changes
// the tags put on the wire.
std::uint16_t TsFwProfileDescriptor::tagOf(int i) const
{
    const std::int32_t value = i >= 0 && i < mIndex.length() ? mIndex[i] : 0;
    if (mLoopIndex <= 0)
        return static_cast<std::uint16_t>(value & 0xFFFF);
    return static_cast<std::uint16_t>(((mLoopIndex & 0x3F) << 10) + (value & 0x3FF));
}

// Stops at the first entry that is null, does not open or is erased; a point node must also pass
// its own check. An empty list gives 1.
int TsFwProfileDescriptor::isValid() const
{
    for (int i = 0; i < mGeometry.length(); ++i) {
        if (mGeometry[i].id().isNull())
            return 0;
        DbRef<TsFwConstrainedGeometry> g(mGeometry[i].id(), TsDb::kForRead);
        if (!g.isOpen() || g->isErased())
            return 0;
        if (const auto* p = TsFwConstrainedPoint::cast(g.get()); p != nullptr && p->isValid() == 0)
            return 0;
    }
    return 1;
}

// Only the reference in the found slot changes, so order and numbers stay aligned. Without a match
// nothing is altered and 0 is returned.
int TsFwProfileDescriptor::replaceConstrainedGeometry(const DbRef<TsFwConstrainedGeometry>& old,
                                                      const DbRef<TsFwConstrainedGeometry>& replacement)
{
    const int i = mGeometry.find(old.id());
    if (i < 0)
        return 0;
    mGeometry[i] = DbRef<TsFwConstrainedGeometry>(replacement.id());
    return 1;
}

// The returned maximum is meant to be fed into the next call: from 7 a point gets 8 and 8 comes
// back, while a curve or a bad entry gives 7 back and the next point still gets 8.
int TsFwProfileDescriptor::upGradeVertexIndex(int entry, int currentMax)
{
    if (entry < 0 || entry >= mGeometry.length())
        return currentMax;
    DbRef<TsFwConstrainedGeometry> g(mGeometry[entry].id(), TsDb::kForRead);
    if (!g.isOpen() || TsFwConstrainedPoint::cast(g.get()) == nullptr)
        return currentMax;
    setIndex(entry, currentMax + 1);
    return currentMax + 1;
}

// Collects positions and curves, checks their counts, orients the curves, drops collapsed ones,
// builds the wire and tags it. The out pointer is set only after tagging, so each earlier return
// leaves it null. On success the caller has the body to delete.
Fw::Status TsFwProfileDescriptor::buildWire(int reversed, BODY*& out, int) const
{
    out = nullptr;
    // A tag with a loop index has ten bits for the segment; a larger number would be cut and could
    // equal another entry's tag.
    if (mLoopIndex >= 1 && maxIndex() > kMaxMultiLoopSegment)
        return Fw::eGenericError;
    const int n = mGeometry.length();
    if (n == 0)
        return Fw::eGenericError;

    // Entry of each position and of each curve, in loop order.
    std::vector<position> pts;
    std::vector<int> ptEntry, curveEntry;
    std::vector<std::unique_ptr<curve>> curves;
    std::vector<const TsFwVirtualCurve*> records;
    std::vector<DbRef<TsFwVirtualGeometry>> openRecords;
    std::vector<bool> fromModel;
    bool closed = true;
    for (int i = 0; i < n; ++i) {
        DbRef<TsFwConstrainedGeometry> g(mGeometry[i].id(), TsDb::kForRead);
        if (!g.isOpen())
            return Fw::eGenericError;
        if (const auto* p = TsFwConstrainedPoint::cast(g.get())) {
            pts.push_back(kernelPoint(p->thePoint()));
            ptEntry.push_back(i);
            continue;
        }
        std::unique_ptr<curve> c(g->pMakeAcisCurve());
        if (!c)
            return Fw::eGenericError;
        // The references are kept open until the function returns, because records holds bare
        // pointers into them that orient uses later.
        openRecords.emplace_back(g->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        const auto* vc = openRecords.back().isOpen() ? TsFwVirtualCurve::cast(openRecords.back().get()) : nullptr;
        records.push_back(vc);
        fromModel.push_back(vc != nullptr && TsFwDepRefId::cast(&vc->getGeometryID()) != nullptr);
        curves.push_back(std::move(c));
        curveEntry.push_back(i);
    }
    // A single entry must be a closed curve on its own; the wire still needs a vertex, which is
    // put at parameter 0.
    if (n == 1) {
        if (curves.size() != 1)
            return Fw::eGenericError;
        pts.push_back(curves[0]->eval_position(0.0));
        ptEntry.push_back(0);
    } else {
        DbRef<TsFwConstrainedGeometry> first(mGeometry[0].id(), TsDb::kForRead);
        DbRef<TsFwConstrainedGeometry> last(mGeometry[n - 1].id(), TsDb::kForRead);
        // Points at both ends of the list mean an open chain, which has one more point than curves
        // (P C P). A closed loop has equally many (P C P C).
        closed = !(TsFwConstrainedPoint::cast(first.get()) != nullptr && TsFwConstrainedPoint::cast(last.get()) != nullptr);
        if (closed ? pts.size() != curves.size() : pts.size() != curves.size() + 1)
            return Fw::eGenericError;
    }
    const std::size_t np = pts.size();
    // Curve k runs from position k to the next one, and the last curve of a closed loop returns to
    // position 0. This pairing relies on the list starting at a point.
    for (std::size_t k = 0; k < curves.size(); ++k)
        orient(*curves[k], records[k], fromModel[k], mIndex.length() > curveEntry[k] ? mIndex[curveEntry[k]] : 0,
               reversed, pts[k], pts[(k + 1) % np]);

    // Degenerate curves go with their start position (an open chain keeps its end).
    std::vector<bool> dropped(curves.size(), false);
    std::vector<position> keptPts;
    std::vector<curve*> keptCurves;
    for (std::size_t k = 0; k < curves.size(); ++k) {
        // A lone curve is exempt: its start and end are the same position, so a full circle would
        // otherwise be dropped as having no length.
        if (curves.size() > 1 && (pts[(k + 1) % np] - pts[k]).len() < resabs) {
            dropped[k] = true;
            continue;
        }
        keptPts.push_back(pts[k]);
        keptCurves.push_back(curves[k].get());
    }
    if (!closed)
        keptPts.push_back(pts.back());
    // When each curve has collapsed there is nothing left to build from.
    if (keptCurves.empty())
        return Fw::eGenericError;

    outcome r;
    FwAcisUtil::FwKernelBulletin board(r);
    BODY* wire = nullptr;
    r = api_build_wire(nullptr, closed, static_cast<int>(keptPts.size()), keptPts.data(), keptCurves.data(), wire);
    if (!r.ok() || wire == nullptr)
        return Fw::eAcisError;

    // Tags: the walk from the first vertex lists vertex, coedge, vertex ...;
    // list position i stands for entry i + 2j, j counting the dropped curves
    // met so far.
    VERTEX* start = nullptr;
    api_find_vertex(wire, keptPts[0], start);
    WIRE* w = FwProfile::firstWire(wire);
    COEDGE* c0 = w != nullptr ? w->coedge() : nullptr;
    if (c0 == nullptr || start == nullptr) {
        // r still holds the success of the build, so the failure is written into it for the board
        // that was constructed on it.
        r = outcome(GKR_GEOMETRY_FAILED);
        return Fw::eAcisError;
    }
    // The first coedge may run towards the start vertex. The walk then uses previous and start in
    // place of next and end, so that it still leaves from the first position.
    const bool forward = c0->start() == start;
    std::vector<ENTITY*> walk{start};
    std::unordered_set<ENTITY*> listed{start};
    for (COEDGE* c = c0;;) {
        walk.push_back(c);
        VERTEX* far = forward ? c->end() : c->start();
        // In a closed wire the last far vertex is the start again and must not be listed twice, or
        // it would get a second tag.
        if (far != nullptr && listed.insert(far).second)
            walk.push_back(far);
        COEDGE* nx = forward ? c->next() : c->previous();
        if (nx == nullptr || nx == c || nx == c0)
            break;
        c = nx;
    }
    int j = 0;
    for (std::size_t i = 0; i < walk.size(); ++i) {
        // Odd places are coedges, and there j moves past dropped curves. In a closed loop of eight
        // entries with the second curve dropped, place 1 is entry 1, place 3 becomes entry 5 and
        // place 4 entry 6, so later edges keep their own numbers.
        if (i % 2 == 1)
            while (static_cast<std::size_t>((i - 1) / 2 + j) < dropped.size() && dropped[(i - 1) / 2 + j])
                ++j;
        const int entry = static_cast<int>(i) + 2 * j;
        new ATTRIB_PROFTAG(walk[i], tagOf(entry));
    }
    out = wire;
    return Fw::eOk;
}

// Self-intersection is tested before covering. The wire body is covered in place, so on either
// failure it is deleted here and out is reset to null before the return.
Fw::Status TsFwProfileDescriptor::getSurfaceBody(BODY*& out, int) const
{
    const Fw::Status st = buildWire(0, out);
    if (st != Fw::eOk)
        return st;
    if (FwProfile::checkWireSelfInters(FwProfile::firstWire(out))) {
        FwProfile::printMessage(7, "\nProfile is self-intersecting.");
        api_del_entity(out);
        out = nullptr;
        return static_cast<Fw::Status>(5067);
    }
    outcome r;
    if (!FwProfile::coverUpward(out, r, true)) {
        api_del_entity(out);
        out = nullptr;
        TsFwErrorMgr::registerAcisError(r);
        return Fw::eAcisError;
    }
    return Fw::eOk;
}

// The order is count, ids, numbers, loop index, and dwgInFields reads the same sequence. The loop
// index is written without a version test.
Tsrn::ErrorStatus TsFwProfileDescriptor::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (!filesFields(filer))
        return filer->filerStatus();
    filer->writeInt32(mGeometry.length());
    for (int i = 0; i < mGeometry.length(); ++i)
        filer->writeSoftPointerId(mGeometry[i].id());
    mIndex.dwgOutFields(filer);
    filer->writeInt32(mLoopIndex);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwProfileDescriptor::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    if (!filesFields(filer))
        return filer->filerStatus();
    std::int32_t count = 0;
    filer->readInt32(&count);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // Checked before the loop so that a damaged count cannot drive up to two billion reads.
    if (count < 0 || count > kMaxEntries)
        return Tsrn::eInvalidInput;
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    for (std::int32_t i = 0; i < count; ++i) {
        TsDbSoftPointerId id;
        if (filer->readSoftPointerId(&id) != Tsrn::eOk)
            return filer->filerStatus();
        geometry.append(TsDbObjectId(id));
    }
    Int32TsMeValArray index;
    if (index.dwgInFields(filer) != Tsrn::eOk)
        return filer->filerStatus();
    std::int32_t loopIndex = 0;
    // Undo data comes from dwgOutFields and holds the loop index whatever the version. For an
    // older file the read must be skipped, or it would take the bytes of whatever follows.
    if (filer->filerType() == TsDb::kUndoFiler || !(version < kLoopIndexFiled))
        filer->readInt32(&loopIndex);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // Everything was read into locals first, so a read that fails part way leaves the descriptor
    // as it was.
    mGeometry = geometry;
    mIndex = index;
    mLoopIndex = loopIndex;
    return Tsrn::eOk;
}

int TsFwProfileDescriptor::reorderToMatchStartPoint(const TsDbObjectId& point)
{
    const int n = mGeometry.length();
    int at = -1;
    for (int i = 0; i < n && at < 0; ++i)
        if (mGeometry[i].id() == point)
            at = i;
    // Already first counts as success with nothing to do; an id that is not in the list gives 0.
    if (at <= 0 || n < 2)
        return at == 0 ? 1 : 0;
    DbRef<TsFwConstrainedGeometry> first(mGeometry[0].id(), TsDb::kForRead);
    DbRef<TsFwConstrainedGeometry> last(mGeometry[n - 1].id(), TsDb::kForRead);
    const bool open = TsFwConstrainedPoint::cast(first.get()) != nullptr && TsFwConstrainedPoint::cast(last.get()) != nullptr;
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    Int32TsMeValArray index;
    if (open) {
        // An open chain can begin only at one of its two ends, so a place in between is refused.
        if (at != n - 1)
            return 0;
        // P0 C1 P2 becomes P2 C1 P0. Numbers travel with their nodes, and missing ones are filled
        // with 0.
        for (int i = n - 1; i >= 0; --i) {
            geometry.append(mGeometry[i]);
            index.append(i < mIndex.length() ? mIndex[i] : 0);
        }
    } else {
        // With at = 2, P0 C1 P2 C3 becomes P2 C3 P0 C1; the running direction is unchanged.
        for (int k = 0; k < n; ++k) {
            const int i = (at + k) % n;
            geometry.append(mGeometry[i]);
            index.append(i < mIndex.length() ? mIndex[i] : 0);
        }
    }
    mGeometry = geometry;
    mIndex = index;
    return 1;
}
