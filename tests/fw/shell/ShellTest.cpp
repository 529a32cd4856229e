// Shells of the 40 x 30 x 20 box: volumes worked out by hand through the update,
// every face and edge curve named afterwards, the offsets handed to the kernel,
// the override groups and their parameters, the record through both filers, and
// thicknesses the compute refuses with the part's body kept.
#include "ShellTestSupport.h"

#include "depid/ATTRIB_HOLLOW_FACE.h"
#include "depid/ATTRIB_OWNTAG.h"
#include "depid/ATTRIB_SMODTAG.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/TsFwFaceId.h"
#include "feature/FwObjectRead.h"
#include "feature/localmod/TsFwHollowFeat.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"

#include <tsme/DGrNodeResolveDb.h>

#include <gkr/geom_queries.h>
#include <gkr/geometry.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsrn/TsRnOutput.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// After a shell's compute: no hollow-face tag left, every surface named, every
// edge curve owned.
void expectNamed(BODY* body, const char* name)
{
    ENTITY_LIST faces, edges;
    api_get_faces(body, faces);
    api_get_edges(body, edges);
    for (int i = 0; i < faces.count(); ++i) {
        auto* f = static_cast<FACE*>(faces[i]);
        EXPECT_EQ(FwDepId::firstTag<ATTRIB_HOLLOW_FACE>(f, ATTRIB_HOLLOW_FACE::typeCode()), nullptr) << name;
        EXPECT_NE(FwDepId::firstTag<ATTRIB_STAG>(f->geometry(), get_ATTRIB_STAG_TYPE()), nullptr) << name << " face " << i;
    }
    for (int i = 0; i < edges.count(); ++i) {
        auto* e = static_cast<EDGE*>(edges[i]);
        if (e->geometry() != nullptr)
            EXPECT_NE(FwDepId::firstTag<ATTRIB_OWNTAG>(e->geometry(), get_ATTRIB_OWNTAG_TYPE()), nullptr)
                << name << " edge " << i;
    }
}

struct VolumeCase {
    const char* name;
    TsFwHollowFeat::TypeOffset type;
    const char* thickness;
    const char* bottom; // the bottom's own thickness, or null
    double wide, length;
    double volume;
};

TEST(Shell, BoxesShelledWithTheTopOpenHaveTheirVolumesByHand)
{
    const VolumeCase cases[] = {
        {"inside 2", TsFwHollowFeat::kInside, "2", nullptr, 40, 30, 24000 - 36 * 26 * 18},            // 7152
        {"inside 2, bottom 5", TsFwHollowFeat::kInside, "2", "5", 40, 30, 24000 - 36 * 26 * 15},     // 9960
        {"mid-plane 4", TsFwHollowFeat::kMidPlane, "4", nullptr, 40, 30, 44 * 34 * 22 - 36 * 26 * 18}, // 16064
        {"outside 2", TsFwHollowFeat::kOutside, "2", nullptr, 40, 30, 44 * 34 * 22 - 24000},         // 8912
        {"plate inside 2", TsFwHollowFeat::kInside, "2", nullptr, 100, 50, 100000 - 96 * 46 * 18},   // 20512
        {"plate outside 2", TsFwHollowFeat::kOutside, "2", nullptr, 100, 50, 104 * 54 * 22 - 100000}, // 23552
    };
    for (const VolumeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShellBox g(c.wide, c.length);
        DbRef<TsFwHollowFeat> s;
        std::vector<std::pair<std::string, FACE*>> own;
        if (c.bottom != nullptr)
            own.push_back({c.bottom, g.bottom()});
        ASSERT_EQ(g.shell(s, c.type, c.thickness, {g.top()}, own), Fw::eOk);
        ASSERT_EQ(g.update(), Fw::eOk);
        EXPECT_NEAR(g.volume(), c.volume, 1e-6);
        expectNamed(g.body(), c.name);
        // A second shell on the part is refused.
        EXPECT_EQ(TsFwHollowFeat::validatePart(DbRef__TsFwPart(g.part)), TsFwHollowFeat::kRefused);
    }
}

TEST(Shell, TheKernelGetsTheOffsetsOfTheOffsetType)
{
    struct Case {
        TsFwHollowFeat::TypeOffset type;
        double inner, outer;
        double ownValue; // the bottom's value as handed on: negated inside
    } const cases[] = {
        {TsFwHollowFeat::kInside, -4, 0, -5},
        {TsFwHollowFeat::kMidPlane, -2, 2, 0},
        {TsFwHollowFeat::kOutside, 0, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        ShellBox g;
        DbRef<TsFwHollowFeat> s;
        ASSERT_EQ(g.shell(s, c.type, "4", {g.top()}, {{"5", g.bottom()}}), Fw::eOk);
        FwObjectRead<TsFwHollowFeat> r(s.id());
        double inner = 1, outer = 1;
        ASSERT_EQ(r->kernelOffsets(inner, outer), Fw::eOk);
        EXPECT_EQ(inner, c.inner);
        EXPECT_EQ(outer, c.outer);
        std::vector<double> values;
        ENTITY_LIST faces;
        ASSERT_EQ(r->getOverrideThickness(values, faces, c.type == TsFwHollowFeat::kInside), Fw::eOk);
        if (c.type == TsFwHollowFeat::kMidPlane) {
            EXPECT_TRUE(values.empty()); // a mid-plane shell takes no face thickness
            EXPECT_EQ(r->overrideCount(), 0);
        } else {
            ASSERT_EQ(values.size(), 1u);
            EXPECT_EQ(values[0], c.ownValue);
        }
        EXPECT_EQ(r->innerThickness().isNull(), c.type == TsFwHollowFeat::kOutside);
        EXPECT_EQ(r->outerThickness().isNull(), c.type != TsFwHollowFeat::kOutside);
    }
}

TEST(Shell, FacesWithTheSameTextShareOneGroupAndAnEmptiedGroupLeavesTheDrawing)
{
    ShellBox g;
    DbRef<TsFwHollowFeat> s;
    // "2.5" twice is one group; "2.50" is another text, so another group.
    ASSERT_EQ(g.shell(s, TsFwHollowFeat::kInside, "2", {g.top()},
                      {{"2.5", g.bottom()}, {"2.5", g.side()}, {"2.50", g.face(vector(-1, 0, 0))},
                       {"3", g.face(vector(0, 1, 0))}}),
              Fw::eOk);
    DbRef<TsFwParam> three;
    ASSERT_EQ(g.update(), Fw::eOk);
    // x: 2.5 on both sides; y: 3 at +y, 2 at -y; z: 2.5 at the bottom, the top open.
    EXPECT_NEAR(g.volume(), 24000 - (40 - 2.5 - 2.5) * (30 - 3 - 2) * (20 - 2.5), 1e-6); // 8687.5
    {
        FwObjectRead<TsFwHollowFeat> r(s.id());
        ASSERT_EQ(r->overrideCount(), 3);
        EXPECT_EQ(r->overrideFaces(0).length(), 2);
        EXPECT_EQ(g.expression(r->overrideParam(1)), "2.50");
        three = r->overrideParam(2);
        bool found = false;
        double v = 0;
        ASSERT_EQ(r->hasOverrideThickness(g.side(), v, found), Fw::eOk);
        EXPECT_TRUE(found);
        EXPECT_EQ(v, 2.5);
    }
    // The only face at "3" moves to "2.5": the "3" group goes, its parameter erased.
    {
        DbRef<TsFwHollowFeat> w(s.id(), TsDb::kForWrite);
        ASSERT_EQ(w->addOverrideThickness("2.5", g.face(vector(0, 1, 0))), Fw::eOk);
        // Giving a face its own text again changes nothing.
        ASSERT_EQ(w->addOverrideThickness("2.5", g.bottom()), Fw::eOk);
    }
    {
        FwObjectRead<TsFwHollowFeat> r(s.id());
        ASSERT_EQ(r->overrideCount(), 2);
        EXPECT_EQ(r->overrideFaces(0).length(), 3);
        EXPECT_TRUE(three.id().isErased());
    }
    // The shell computes again with the face in its new group: +y now at 2.5.
    ASSERT_EQ(g.update(), Fw::eOk);
    EXPECT_NEAR(g.volume(), 24000 - (40 - 2.5 - 2.5) * (30 - 2.5 - 2) * (20 - 2.5), 1e-6); // 8381.25
    expectNamed(g.body(), "moved");
    // A face of the shell's own result that has no thickness yet would make the shell
    // depend on itself: refused, nothing changes.
    {
        DbRef<TsFwHollowFeat> w(s.id(), TsDb::kForWrite);
        EXPECT_NE(w->addOverrideThickness("4.5", g.face(vector(0, -1, 0))), Fw::eOk);
        EXPECT_EQ(w->overrideCount(), 2);
    }
    ASSERT_EQ(g.update(), Fw::eOk);
    EXPECT_NEAR(g.volume(), 8381.25, 1e-6);
}

TEST(Shell, AThicknessTypedAsAParameterNameIsItsValue)
{
    ShellBox g;
    DbRef<TsFwParam> t;
    ASSERT_EQ(TsFwParam::make(t, "wall", DbRef<TsFwParamScope>(g.scope()), "3"), Fw::eOk);
    DbRef<TsFwHollowFeat> s;
    ASSERT_EQ(g.shell(s, TsFwHollowFeat::kInside, "2", {g.top()}, {{"wall", g.bottom()}}), Fw::eOk);
    FwObjectRead<TsFwHollowFeat> r(s.id());
    bool found = false;
    double v = 0;
    ASSERT_EQ(r->hasOverrideThickness(g.bottom(), v, found), Fw::eOk);
    EXPECT_TRUE(found);
    EXPECT_EQ(v, 3);
}

TEST(Shell, RemovingAnOverrideKeepsTheArraysInStep)
{
    ShellBox g;
    DbRef<TsFwHollowFeat> s;
    ASSERT_EQ(g.shell(s, TsFwHollowFeat::kInside, "2", {g.top()},
                      {{"3", g.bottom()}, {"3", g.side()}, {"4", g.face(vector(0, 1, 0))}}),
              Fw::eOk);
    DbRef<TsFwHollowFeat> w(s.id(), TsDb::kForWrite);
    // One of two faces leaves: the group stays.
    ASSERT_EQ(w->removeAndDisconnectOverrideThickness("3", g.side()), Fw::eOk);
    EXPECT_EQ(w->overrideCount(), 2);
    EXPECT_EQ(w->removeAndDisconnectOverrideThickness("7", g.side()), TsFwHollowFeat::kRefused);
    const DbRef<TsFwParam> four = w->overrideParam(1);
    ASSERT_EQ(w->clearAllOverrides(), Fw::eOk);
    EXPECT_EQ(w->overrideCount(), 0);
    EXPECT_TRUE(four.id().isErased());
    // An open face comes out; a face that is not open is refused.
    DbRef<TsFwFaceId> id;
    EXPECT_EQ(w->removeExcludedFace(g.bottom(), id), TsFwHollowFeat::kRefused);
    ASSERT_EQ(w->removeAndDisconnectExcludedFace(g.top()), Fw::eOk);
    EXPECT_FALSE(w->doOpenFacesExist());
}

TEST(Shell, TheRecordComesBackThroughTheFileAndUndoFilers)
{
    for (TsFwHollowFeat::TypeOffset type : {TsFwHollowFeat::kInside, TsFwHollowFeat::kOutside, TsFwHollowFeat::kMidPlane}) {
        ShellBox g;
        DbRef<TsFwHollowFeat> s;
        ASSERT_EQ(g.shell(s, type, "2", {g.top()}, {{"3", g.bottom()}, {"4", g.side()}}), Fw::eOk);
        FwObjectRead<TsFwHollowFeat> r(s.id());
        for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
            SCOPED_TRACE(static_cast<int>(kind) * 10 + type);
            TsDbDwgFiler out(kind, g.db);
            ASSERT_EQ(r->dwgOutFields(&out), Tsrn::eOk);
            TsFwHollowFeat back;
            // Read twice into one object: the second read replaces the first.
            for (int pass = 0; pass < 2; ++pass) {
                out.seek(0);
                ASSERT_EQ(back.dwgInFields(&out), Tsrn::eOk);
                EXPECT_TRUE(out.atEnd());
            }
            EXPECT_EQ(back.offsetType(), type);
            EXPECT_EQ(back.innerThickness().id(), r->innerThickness().id());
            EXPECT_EQ(back.outerThickness().id(), r->outerThickness().id());
            EXPECT_EQ(back.innerThickness().isNull(), type == TsFwHollowFeat::kOutside);
            ASSERT_EQ(back.overrideCount(), r->overrideCount());
            for (int i = 0; i < back.overrideCount(); ++i) {
                EXPECT_EQ(back.overrideParam(i).id(), r->overrideParam(i).id());
                EXPECT_EQ(back.overrideFaces(i).length(), 1);
            }
            TsFwHollowFeat::FaceIds open;
            back.getOpenFaces(open);
            ASSERT_EQ(open.length(), 1);
        }
        // A count beyond the data is a damaged record, not a crash.
        TsDbDwgFiler bad(TsDb::kFileFiler, g.db);
        {
            TsFwHollowFeat blank;
            blank.TsFwLocalModFeat::dwgOutFields(&bad);
        }
        bad.writeUInt8(0);
        bad.writeInt32(1000000);
        bad.seek(0);
        TsFwHollowFeat back;
        EXPECT_NE(back.dwgInFields(&bad), Tsrn::eOk);
        EXPECT_EQ(back.overrideCount(), 0);
    }
}

TEST(Shell, ThicknessesTheWallCannotTakeFailTheComputeAndKeepTheBody)
{
    for (const char* t : {"15", "0", "-2", "1e300"}) {
        SCOPED_TRACE(t);
        ShellBox g;
        DbRef<TsFwHollowFeat> s;
        ASSERT_EQ(g.shell(s, TsFwHollowFeat::kInside, t, {g.top()}), Fw::eOk);
        EXPECT_NE(g.update(), Fw::eOk);
        EXPECT_NEAR(g.volume(), 24000, 1e-6);
    }
}

} // namespace

// A through hole pierces the open top: its wall moves into the material and stands as a
// tube in the cavity, and the top of the tube is a piece of the open face, named as the
// rim is. By hand: (24000 - 9 pi 20) - (36 x 26 x 18 - 25 pi 18) = 7152 + 270 pi.
TEST(Shell, AHoleThroughTheOpenFaceKeepsItsTubeAndItsTopIsNamedAsTheRim)
{
    ShellBox g;
    HoleSizes sizes;
    sizes.dia = "6";
    sizes.pointAngle = "180";
    g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kThrough, g.workPoint(20, 15), sizes);
    {
        DbRef<TsFwPart> p(g.part, TsDb::kForWrite);
        p->fixupOrderingEdges(nullptr);
    }
    ASSERT_EQ(g.update(), Fw::eOk);
    DbRef<TsFwHollowFeat> s;
    ASSERT_EQ(g.shell(s, TsFwHollowFeat::kInside, "2", {g.top()}), Fw::eOk);
    ASSERT_EQ(g.update(), Fw::eOk);
    EXPECT_NEAR(g.volume(), 7152 + 270 * M_PI, 1e-6);
    expectNamed(g.body(), "plate with a hole");
    // The two faces facing up at the top: the rim round the cavity and the tube's top.
    std::vector<FACE*> tops;
    ENTITY_LIST faces;
    api_get_faces(g.body(), faces);
    for (int i = 0; i < faces.count(); ++i) {
        auto* f = static_cast<FACE*>(faces[i]);
        unit_vector n;
        if (planar_face_normal(f, n) && (n - vector(0, 0, 1)).len() < 1e-9 && get_face_box(f).low().z() > 19)
            tops.push_back(f);
    }
    ASSERT_EQ(tops.size(), 2u);
    auto* a = FwDepId::firstTag<ATTRIB_STAG>(tops[0]->geometry(), get_ATTRIB_STAG_TYPE());
    auto* b = FwDepId::firstTag<ATTRIB_STAG>(tops[1]->geometry(), get_ATTRIB_STAG_TYPE());
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->hasSameFeatureId(b));
}

// A copy of a shell takes the replica of each of its face ids and thicknesses (here the
// replicas are the source's own nodes swapped, so that a copy that kept the source's
// references shows); a copy with one of them not replicated would point back at the
// source's faces and is refused.
TEST(Shell, ACopyTakesTheReplicasOfItsFacesAndThicknessesOrIsRefused)
{
    ShellBox g;
    DbRef<TsFwHollowFeat> made;
    ASSERT_EQ(g.shell(made, TsFwHollowFeat::kInside, "2", {g.top()}, {{"5", g.bottom()}}), Fw::eOk);
    TsFwHollowFeat::FaceIds ids;
    TsDbObjectId inner, thickness;
    {
        FwObjectRead<TsFwHollowFeat> from(made.id());
        ASSERT_TRUE(from);
        from->getAllFaceIds(ids);
        inner = from->innerThickness().id();
        thickness = from->overrideParam(0).id();
    }
    ASSERT_EQ(ids.length(), 2);
    for (bool mapAll : {false, true}) {
        SCOPED_TRACE(mapAll ? "every node replicated" : "the bottom's face id not replicated");
        DGrNodeResolveDb resolve{DbRef<TsMeDGraph>()};
        resolve.addPair(ids[0].id(), ids[1].id());
        if (mapAll)
            resolve.addPair(ids[1].id(), ids[0].id());
        resolve.addPair(thickness, inner);
        resolve.addPair(inner, thickness);
        DbRef<TsMeDGrNode> out;
        {
            FwObjectRead<TsFwHollowFeat> from(made.id());
            ASSERT_EQ(from->replicateNode(&resolve, g.db, out), mapAll ? 0 : 1000);
        }
        if (!mapAll)
            continue;
        FwObjectRead<TsFwHollowFeat> copy(out.id());
        ASSERT_TRUE(copy);
        TsFwHollowFeat::FaceIds copied;
        copy->getAllFaceIds(copied);
        ASSERT_EQ(copied.length(), 2);
        EXPECT_EQ(copied[0].id(), ids[1].id());
        EXPECT_EQ(copied[1].id(), ids[0].id());
        EXPECT_EQ(copy->offsetType(), TsFwHollowFeat::kInside);
        EXPECT_EQ(copy->innerThickness().id(), thickness);
        EXPECT_EQ(copy->overrideParam(0).id(), inner);
    }

    // The flag form takes the offset type only: a copy keeps no faces or thicknesses
    // of its own, and the shell given itself keeps everything.
    {
        DbRef<TsFwHollowFeat> w(made.id(), TsDb::kForWrite);
        ASSERT_TRUE(w.isOpen());
        ASSERT_EQ(w->replicateNode(nullptr, *w.operator->(), 1), 0);
        TsFwHollowFeat::FaceIds kept;
        w->getAllFaceIds(kept);
        EXPECT_EQ(kept.length(), 2);
        EXPECT_EQ(w->overrideCount(), 1);
        const TsFwHollowFeat undefined;
        ASSERT_EQ(w->replicateNode(nullptr, undefined, 1), 0);
        EXPECT_EQ(w->offsetType(), TsFwHollowFeat::kUndefined);
        w->getAllFaceIds(kept);
        EXPECT_EQ(kept.length(), 0);
        EXPECT_EQ(w->overrideCount(), 0);
        EXPECT_EQ(w->innerThickness().id(), inner) << "the default thickness is no face list";
    }
}
