/*
 * Builds a kernel body by computing features in a dependency graph, and gives tests ways to edit
 * that graph and look up faces and edges of the result. The block's compute makes a fresh body,
 * hands it to the part and records it in a static pointer; each cut then subtracts its tool from
 * that same body in place. A block therefore has to compute before its cuts, and an edit has to
 * requeue the block, or a cut would work on a body that is already cut. Face and edge pointers
 * taken from the body should be fetched again after such an update.
 */
#include "NamingTestSupport.h"

#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "part/TsFwPart.h"

#include <gkr/geometry.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsRxClass.h>

#include <gtest/gtest.h>

#include <cmath>

TSRX_DXF_DEFINE_MEMBERS(FwTestBlockFeature, TsFwFeature, 25, 0, 0, "FWTESTBLOCKFEATURE", "FwNamingTests");
TSRX_DXF_DEFINE_MEMBERS(FwTestCutFeature, TsFwFeature, 25, 0, 0, "FWTESTCUTFEATURE", "FwNamingTests");

// Static because a feature's compute() receives no fixture. The pair serves one live fixture at a
// time: the constructor sets the part, the block sets the body, and the destructor clears both.
BODY* NamingFixture::body = nullptr;
TsDbObjectId NamingFixture::part;

namespace {

bool near(double a, double b) { return std::fabs(a - b) < 1e-6; }

void nameFace(FACE* face, const TsDbObjectId& feature, int surfaceId)
{
    // The name goes on the surface, not on the face, so pieces of a face split by a later cut
    // share one name as long as they share the surface.
    new ATTRIB_STAG(face->geometry(), TsFwParentFeatureIdList(), DbRef__TsFwFeature(feature), surfaceId);
}

// The part takes the new body (the host deletes the one it held).
bool giveToPart(BODY* b)
{
    DbRef<TsFwPart> p(NamingFixture::part, TsDb::kForWrite);
    if (!p.isOpen())
        return false;
    // The part owns the body from here on; the static pointer only borrows it and moves to the new
    // one in the same step.
    p->setBaseBody(b);
    NamingFixture::body = b;
    return true;
}

} // namespace

// For a hole's wall this is a point on the axis, not on the face: x = 3 with r = 1 gives a box
// from 2 to 4 and a middle of 3.
position faceCentre(FACE* face) { return face->bound().mid(); }

Fw::Status FwTestBlockFeature::compute(const TsFwComputeContext&)
{
    BODY* b = nullptr;
    // The cuboid is made about the origin, so half of each size moves its low corner there.
    // Changing the body transform to null then works the move into the geometry, so that boxes and
    // surfaces read later are in model coordinates.
    if (!api_make_cuboid(sx, sy, sz, b).ok() ||
        !api_apply_transf(b, translate_transf(vector(sx / 2, sy / 2, sz / 2))).ok() ||
        !api_change_body_trans(b, nullptr).ok())
        return Fw::eAcisError;
    for (ENTITY* e : b->entities(GK_FACE)) {
        auto* f = static_cast<FACE*>(e);
        const box bx = f->bound();
        const double lo[3] = {bx.low().x(), bx.low().y(), bx.low().z()};
        const double hi[3] = {bx.high().x(), bx.high().y(), bx.high().z()};
        const double size[3] = {sx, sy, sz};
        // A face of the block is flat along exactly one axis, and that axis picks the first number
        // of its pair; the far side adds 1. With sx = 10, the face whose box has x from 10 to 10
        // gets 2 + 1 = 3.
        const int sideOfAxis[3] = {2, 4, 0};
        for (int axis = 0; axis < 3; ++axis)
            if (near(lo[axis], hi[axis]))
                nameFace(f, objectId(), sideOfAxis[axis] + (near(lo[axis], size[axis]) ? 1 : 0));
    }
    return giveToPart(b) ? Fw::eOk : Fw::eGenericError;
}

Fw::Status FwTestCutFeature::compute(const TsFwComputeContext&)
{
    BODY* tool = nullptr;
    // A slot at x = 5 with r = 1 removes x from 4 to 6 and leaves tops from 0 to 4 and from 6 to
    // 10. Only a pocket is limited in y as well.
    const bool made = slot ? api_make_cuboid(2 * r, pocket ? 2 * r : 2000, 2000, tool).ok() &&
                                 api_apply_transf(tool, translate_transf(vector(x, y, 0))).ok()
                           : api_make_frustum(2000, r, r, r, tool).ok() &&
                                 api_apply_transf(tool, translate_transf(vector(x, y, -1000))).ok();
    if (!made || !api_change_body_trans(tool, nullptr).ok())
        return Fw::eAcisError;
    int k = 0;
    for (ENTITY* e : tool->entities(GK_FACE)) {
        auto* f = static_cast<FACE*>(e);
        const box bx = f->bound();
        // On a cylinder the side is whatever is not planar. On a box it is the faces flat in x,
        // plus those flat in y for a pocket; the remaining end faces of the tool get no name.
        const bool side = slot ? std::fabs(bx.high().x() - bx.low().x()) < 1e-6 ||
                                     (pocket && std::fabs(bx.high().y() - bx.low().y()) < 1e-6)
                               : f->geometry()->equation().type() != plane_type;
        if (side)
            nameFace(f, objectId(), 0x10000 | (oneName ? 1 : ++k));
    }
    // Without a body, as when no block has computed yet, the subtraction is not attempted and the
    // cut reports eAcisError.
    return NamingFixture::body != nullptr && api_subtract(tool, NamingFixture::body).ok() ? Fw::eOk : Fw::eAcisError;
}

NamingFixture::NamingFixture()
{
    // Class registration is global to the process, while a fixture is built for each test, so it
    // runs once. Both classes must be registered before the hierarchy is built.
    static bool registered = false;
    if (!registered) {
        registered = true;
        FwTestBlockFeature::desc();
        FwTestCutFeature::desc();
        tsrxBuildClassHierarchy();
    }
    TsDbBlockTableRecord* ms = nullptr;
    // These checks are EXPECT and not ASSERT because a fatal assertion returns from the function,
    // which a constructor does not allow.
    EXPECT_EQ(tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
    if (ms != nullptr) {
        auto* p = new TsFwPart;
        EXPECT_EQ(ms->appendTsDbEntity(part, p), Tsrn::eOk);
        p->close();
        ms->close();
    }
    // The part has to be in the drawing already, since the body id node is built on a reference to
    // it through the id set by the append.
    DbRef<TsFwPart> partRef(part);
    auto* node = new TsFwBodyId(partRef);
    TsFwDepNodeDbContext ctx(db, nullptr, 1, DbRef__TsFwDepMgr(mgr), 1);
    EXPECT_NE(node->addToDatabase(&ctx), nullptr);
    bodyId = node->objectId();
    node->close();
}

NamingFixture::~NamingFixture()
{
    // The part's drawing goes with the document and takes the body along.
    body = nullptr;
    part = TsDbObjectId();
}

namespace {
template <class F>
TsDbObjectId addFeature(NamingFixture& fx, F* f)
{
    TsFwDepNodeDbContext ctx(fx.db, nullptr, 1, DbRef__TsFwDepMgr(fx.mgr), 1);
    EXPECT_NE(f->addToDatabase(&ctx), nullptr);
    const TsDbObjectId id = f->objectId();
    f->close();
    return id;
}
} // namespace

TsDbObjectId NamingFixture::addBlock(double sx, double sy, double sz)
{
    auto* f = new FwTestBlockFeature;
    f->sx = sx;
    f->sy = sy;
    f->sz = sz;
    f->setName("Block");
    // The block added last becomes the base that edit() and reconnect() requeue.
    base = addFeature(*this, f);
    return base;
}

TsDbObjectId NamingFixture::addCut(double x, double y, double r, const TsDbObjectId& after, bool slot)
{
    auto* f = new FwTestCutFeature;
    f->x = x;
    f->y = y;
    f->r = r;
    f->slot = slot;
    f->setName(slot ? "Slot" : "Hole");
    const TsDbObjectId id = addFeature(*this, f);
    // Connecting needs the id that adding to the drawing gives. Running update() is left to the
    // caller.
    EXPECT_EQ(connect(id, after), Fw::eOk);
    return id;
}

// When two features swap places, the later one has to be moved first: in block -> hole -> second,
// connecting hole to second while second still depends on hole would close a cycle.
void NamingFixture::reconnect(const TsDbObjectId& node, const TsDbObjectId& input)
{
    withNode(node, [&](TsFwDepNode* n) {
        TsMeDGrNodeTsMeDbRefArray old;
        // The inputs are collected before any is disconnected, so the loop does not walk a list it
        // is changing. The casts limit the removal to block and cut inputs; other predecessors
        // stay connected.
        n->getPredecessors(TsMeDGraph::bIncludeEdgeNodes, old);
        for (int i = 0; i < old.length(); ++i)
            if (FwTestBlockFeature::cast(tsmePeekObject(old[i].id())) ||
                FwTestCutFeature::cast(tsmePeekObject(old[i].id())))
                n->disconnectDirectPredecessor(old[i]);
        EXPECT_EQ(n->connectDepNode(DbRef__TsFwDepNode(input)), Fw::eOk);
        n->queueForUpdate();
    });
    withNode(base, [](TsFwDepNode* n) { n->queueForUpdate(); });
}

Fw::Status NamingFixture::update()
{
    // This status is returned if the manager cannot be opened and the lambda does not run.
    Fw::Status st = Fw::eGenericError;
    withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
    return st;
}

TsDbObjectId NamingFixture::addFaceId(FACE* face)
{
    auto* id = new TsFwFaceId(DbRef__TsFwBodyId(bodyId), face);
    EXPECT_NE(id->addToDatabase(1, db, 1, nullptr), nullptr);
    const TsDbObjectId out = id->objectId();
    id->close();
    return out;
}

const TsFwFaceId* NamingFixture::peekFaceId(const TsDbObjectId& id) const
{
    return TsFwFaceId::cast(tsmePeekObject(id));
}

Fw::Status NamingFixture::target(const TsDbObjectId& faceId, FACE*& face) const
{
    // Cleared first so that a failed lookup cannot leave the face of an earlier call in the
    // caller's variable.
    face = nullptr;
    const TsFwFaceId* id = peekFaceId(faceId);
    return id != nullptr ? id->getTarget(face, 0) : Fw::eGenericError;
}

std::vector<FACE*> NamingFixture::planarFaces(int axis, double v) const
{
    std::vector<FACE*> out;
    for (ENTITY* e : body->entities(GK_FACE)) {
        auto* f = static_cast<FACE*>(e);
        const box bx = f->bound();
        const double lo = axis == 0 ? bx.low().x() : axis == 1 ? bx.low().y() : bx.low().z();
        const double hi = axis == 0 ? bx.high().x() : axis == 1 ? bx.high().y() : bx.high().z();
        // Both ends of the box must lie at v. On a block 10 high, planarFaces(2, 10) takes the top
        // but not the side faces, which reach z = 10 from z = 0.
        if (near(lo, v) && near(hi, v))
            out.push_back(f);
    }
    return out;
}

std::vector<FACE*> NamingFixture::cylinderFaces() const
{
    std::vector<FACE*> out;
    for (ENTITY* e : body->entities(GK_FACE))
        if (static_cast<FACE*>(e)->geometry()->equation().type() == cone_type)
            out.push_back(static_cast<FACE*>(e));
    return out;
}

std::vector<EDGE*> NamingFixture::edgesAlong(int axis, double p, double q) const
{
    std::vector<EDGE*> out;
    // u and v are the two other axes in ascending order: 1 and 2 for x, 0 and 2 for y, 0 and 1 for
    // z. edgesAlong(0, 0, 10) thus asks for y = 0 and z = 10, the top front edge. Only the mid
    // point is compared, not the edge's direction.
    const int u = axis == 0 ? 1 : 0, v = axis == 2 ? 1 : 2;
    for (ENTITY* e : body->entities(GK_EDGE)) {
        const position m = edge_mid_pos(static_cast<EDGE*>(e));
        const double c[3] = {m.x(), m.y(), m.z()};
        if (std::fabs(c[u] - p) < 1e-6 && std::fabs(c[v] - q) < 1e-6)
            out.push_back(static_cast<EDGE*>(e));
    }
    return out;
}
