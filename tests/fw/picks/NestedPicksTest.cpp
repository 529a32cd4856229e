// Picks of a part shown through block references (rotated, scaled, mirrored,
// and two deep): the instance and its transform the pick resolves to, and the
// outline of the part's curved face found from a pick or a selection, which
// must lie on the outline the viewer sees in world space.
#include "PartFixture.h"

#include "depmgr/TsFwDepNodeDbContext.h"
#include "part/FwPartPick.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "select/FwSelectionSet.h"
#include "select/FwTopologyPick.h"

#include <gkr/api.h>
#include <gkr/box.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsge/TsGeScale3d.h>
#include <tsme/TsMeSilhouette.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnSysVars.h>
#include <vmekcom/FwEntityTypes.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The part: a cylinder of radius 5 lying along the x axis (x -10 to 10). Seen
// from above its outlines are the lines y = 5 and y = -5 at z = 0.
class NestedPicks : public PartFixture {
protected:
    void SetUp() override
    {
        PartFixture::SetUp();
        setOutlinesShown(1);
    }
    void TearDown() override
    {
        setOutlinesShown(0);
        PartFixture::TearDown();
    }
    static void setOutlinesShown(int on)
    {
        resbuf v{};
        v.restype = TSRT_SHORT;
        v.resval.rint = static_cast<short>(on);
        ASSERT_EQ(tsedSetVar("DISPSILH", &v), TSRT_NORM);
    }
    static BODY* lyingCylinder()
    {
        BODY* body = nullptr;
        EXPECT_TRUE(api_make_frustum(20, 5, 5, 5, body).ok());
        const box b = get_body_box(body);
        const double mid = (b.low().z() + b.high().z()) / 2;
        EXPECT_TRUE(api_apply_transf(body, translate_transf(vector(0, 0, -mid))).ok());
        EXPECT_TRUE(api_apply_transf(body, rotate_transf(M_PI / 2, vector(0, 1, 0))).ok());
        return body;
    }
    TsDbObjectId partOf(const TsDbObjectId& owner)
    {
        TsFwDepNodeDbContext ctx(db(), nullptr, 1);
        return TsFwPart::make(&ctx, lyingCylinder(), owner).id();
    }
    static TsDbObjectId reference(const TsDbObjectId& owner, const TsDbObjectId& block, const TsGePoint3d& at,
                                  double rotation, const TsGeScale3d& scale)
    {
        auto* ref = new TsDbBlockReference(at, block);
        ref->setRotation(rotation);
        ref->setScaleFactors(scale);
        return append(owner, ref);
    }
    static std::string handle(const TsDbObjectId& id) { return id.handle().toString(); }

    // The world position of a point of the part's body seen through the instance.
    static TsGePoint3d world(position p, const ENTITY* of, const TsFwPartInstance& instance)
    {
        const BODY* body = get_owning_body(const_cast<ENTITY*>(of));
        if (body != nullptr && body->transform() != nullptr)
            p = p * *body->transform();
        TsGePoint3d w(p.x(), p.y(), p.z());
        w.transformBy(instance.cachedTransform());
        return w;
    }
    // The largest distance of the edge's points (sampled) from the line.
    static double offLine(const EDGE* edge, const TsFwPartInstance& instance, const TsGePoint3d& on,
                          const TsGeVector3d& along)
    {
        const TsGeVector3d dir = along.normal();
        double worst = 0;
        const double t0 = edge->start_param(), t1 = edge->end_param();
        for (int k = 0; k <= 16; ++k) {
            const TsGePoint3d w =
                world(edge->geometry()->equation().eval_position(t0 + (t1 - t0) * k / 16), edge, instance);
            const TsGeVector3d v = w - on;
            worst = std::max(worst, (v - dir * v.dotProduct(dir)).length());
        }
        return worst;
    }
    static void release(ENTITY_LIST& outline)
    {
        for (int i = 0; i < outline.count(); ++i)
            loseSilhouetteEdge(static_cast<EDGE*>(outline[i]));
        outline.clear();
    }
};

struct Case {
    const char* name;
    std::string answer;             // as typed at an entity prompt
    std::vector<TsDbObjectId> path; // the instance's: part first
    TsGePoint3d partY5;             // where the part's (0,5,0) shows
    TsGeVector3d xAxis;             // where the part's x axis points
    TsGePoint3d pick;               // a world point on the outline y = 5 (part x = 3)
};

TEST_F(NestedPicks, APartThroughBlockReferencesIsPickedWithItsPathTransformAndOutline)
{
    const TsDbObjectId ms = db()->modelSpaceId();
    const TsDbObjectId direct = partOf(ms);
    const TsDbObjectId inner = block("INNER"), outer = block("OUTER");
    const TsDbObjectId part = partOf(inner);
    const TsDbObjectId rotated = reference(ms, inner, TsGePoint3d(200, 0, 0), M_PI / 2, TsGeScale3d(1, 1, 1));
    const TsDbObjectId scaled = reference(ms, inner, TsGePoint3d(0, 100, 0), 0, TsGeScale3d(2, 2, 2));
    const TsDbObjectId mirrored = reference(ms, inner, TsGePoint3d(-100, 0, 0), 0, TsGeScale3d(-1, 1, 1));
    // Two deep: the part scaled by 2 at 10,0 inside a block turned by 90 degrees at 0,-100.
    const TsDbObjectId innerInOuter = reference(outer, inner, TsGePoint3d(10, 0, 0), 0, TsGeScale3d(2, 2, 2));
    const TsDbObjectId twoDeep = reference(ms, outer, TsGePoint3d(0, -100, 0), M_PI / 2, TsGeScale3d(1, 1, 1));

    const Case cases[] = {
        {"direct", handle(direct), {direct}, {0, 5, 0}, {1, 0, 0}, {3, 5, 0}},
        {"rotated", handle(rotated) + ">" + handle(part), {part, rotated}, {195, 0, 0}, {0, 1, 0}, {195, 3, 0}},
        {"scaled", handle(scaled) + ">" + handle(part), {part, scaled}, {0, 110, 0}, {2, 0, 0}, {6, 110, 0}},
        {"mirrored", handle(mirrored) + ">" + handle(part), {part, mirrored}, {-100, 5, 0}, {-1, 0, 0}, {-103, 5, 0}},
        {"two deep",
         handle(twoDeep) + ">" + handle(innerInOuter) + ">" + handle(part),
         {part, innerInOuter, twoDeep},
         {-10, -90, 0},
         {0, 2, 0},
         {-10, -84, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsRnInput::instance().push(c.answer);
        DbRef<TsDbEntity> entity;
        TsFwPickInfo record;
        ASSERT_EQ(pickEntity(entity, record, nullptr, "Pick: "), Fw::eOk);
        TsFwPartInstance instance;
        ASSERT_EQ(getPartFromPick(entity, record, instance, 0), Fw::eOk);
        record.entity = entity.id();
        entity.release();
        EXPECT_EQ(instance.idArray(), c.path);
        TsGePoint3d y5(0, 5, 0), x1(1, 0, 0), origin(0, 0, 0);
        for (TsGePoint3d* p : {&y5, &x1, &origin})
            p->transformBy(instance.cachedTransform());
        EXPECT_LT(y5.distanceTo(c.partY5), 1e-9);
        EXPECT_LT((x1 - origin - c.xAxis).length(), 1e-9);

        // The outline through the pick, in the part seen through the references.
        TsFwPickList picks;
        picks.pickPoint = c.pick;
        picks.records = {record};
        TsFwPartInstance found;
        FACE* face = nullptr;
        EDGE* edge = nullptr;
        ENTITY_LIST outline;
        const Fw::Status st = getSilhouetteFromNestedPick(picks, 255, found, face, edge, outline);
        if (c.path.size() == 1) {
            EXPECT_EQ(st, Fw::eGenericError) << "no block reference in the pick";
            EXPECT_EQ(edge, nullptr);
            continue;
        }
        ASSERT_EQ(st, Fw::eOk);
        ASSERT_NE(edge, nullptr);
        EXPECT_EQ(found.idArray(), c.path);
        EXPECT_NE(face->geometry()->equation().type(), plane_type);
        EXPECT_LT(offLine(edge, found, c.partY5, c.xAxis), 1e-6) << "on the outline y = 5 seen in the world";
        release(outline);
    }
}

// The outline from a selection of a set: the face behind the selection's
// marker, the line through its pick point along the current view.
TEST_F(NestedPicks, AnOutlineComesFromASelectionOfAPartInARotatedReference)
{
    const TsDbObjectId inner = block("INNER");
    const TsDbObjectId part = partOf(inner);
    const TsDbObjectId rotated =
        reference(db()->modelSpaceId(), inner, TsGePoint3d(200, 0, 0), M_PI / 2, TsGeScale3d(1, 1, 1));
    const TsFwPartInstance instance(DbRef<TsFwPart>(part), {part, rotated});
    // Face markers are the face's place in the shown body, negated.
    short curved = 0, flat = 0;
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        ASSERT_TRUE(p.isOpen());
        const auto* shown = static_cast<const BODY*>(p->body());
        ASSERT_NE(shown, nullptr);
        const std::vector<ENTITY*>& faces = shown->entities(GK_FACE);
        for (std::size_t i = 0; i < faces.size(); ++i) {
            const bool isPlane = static_cast<FACE*>(faces[i])->geometry()->equation().type() == plane_type;
            (isPlane ? flat : curved) = static_cast<short>(-static_cast<int>(i + 1));
        }
    }
    ASSERT_NE(curved, 0);
    ASSERT_NE(flat, 0);
    FwSelectionSet set("Select: ", "sel", 1, 1, CI_Bitfield(FW_FORMWELL_PART), 2, 0);
    FwSelection selection;
    selection.entity = rotated;
    selection.subEntity = part;
    selection.containers = {rotated};
    struct {
        const char* name;
        short marker;
        TsGePoint3d at;
        Fw::Status status;
    } cases[] = {
        {"on the outline x = 195", curved, {195, 3, 0}, Fw::eOk},
        {"on the outline x = 205", curved, {205, -4, 0}, Fw::eOk},
        {"over the middle of the face", curved, {200, 3, 0}, Fw::eGenericError},
        {"a plane face", flat, {195, 3, 0}, Fw::eGenericError},
        {"a point that is not finite", curved, {std::nan(""), 3, 0}, Fw::eGenericError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        selection.marker = c.marker;
        selection.pickPoint[0] = c.at.x, selection.pickPoint[1] = c.at.y, selection.pickPoint[2] = c.at.z;
        FACE* face = nullptr;
        EDGE* edge = nullptr;
        ENTITY_LIST outline;
        ASSERT_EQ(getSilhouetteFromSelection(&set, &selection, instance, face, edge, outline), c.status);
        if (c.status != Fw::eOk) {
            EXPECT_EQ(edge, nullptr);
            EXPECT_EQ(outline.count(), 0) << "nothing left to release";
            continue;
        }
        ASSERT_NE(edge, nullptr);
        EXPECT_LT(offLine(edge, instance, TsGePoint3d(c.at.x, 0, 0), TsGeVector3d(0, 1, 0)), 1e-6);
        release(outline);
    }
    FACE* face = nullptr;
    EDGE* edge = nullptr;
    ENTITY_LIST outline;
    selection.marker = curved;
    selection.pickPoint[0] = 195, selection.pickPoint[1] = 3, selection.pickPoint[2] = 0;
    EXPECT_EQ(getSilhouetteFromSelection(nullptr, &selection, instance, face, edge, outline), Fw::eGenericError);
    EXPECT_EQ(getSilhouetteFromSelection(&set, nullptr, instance, face, edge, outline), Fw::eGenericError);
    setOutlinesShown(0);
    EXPECT_EQ(getSilhouetteFromSelection(&set, &selection, instance, face, edge, outline), Fw::eGenericError)
        << "outlines not shown";
}

} // namespace
