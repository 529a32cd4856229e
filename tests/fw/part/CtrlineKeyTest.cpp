// Face keys of the automatic centre lines: the angular span of cylinder faces
// decides what a face key skips; a feature key skips what its feature's kind
// and the view's flags say.
#include "PartFixture.h"

#include "part/CtrlineKey.h"
#include "feature/TsFwFeatureDisplay.h"
#include "part/TsFwBase.h"

#include <tsdb/TdsName.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnSysVars.h>

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// A slice of a cylinder of radius 5 from angle a to b (degrees), or a whole
// cylinder when the span is 360; its cylindrical face.
FACE* cylinderFace(double a, double b, BODY*& body)
{
    body = nullptr;
    if (b - a >= 360.0) {
        if (!api_make_frustum(4.0, 5.0, 5.0, 5.0, body).ok())
            return nullptr;
    } else {
        EDGE* edges[3] = {};
        const position o(0, 0, 0);
        const position pa(5 * std::cos(a * kDeg), 5 * std::sin(a * kDeg), 0);
        const position pb(5 * std::cos(b * kDeg), 5 * std::sin(b * kDeg), 0);
        BODY* wire = nullptr;
        if (!api_curve_line(o, pa, edges[0]).ok() || !api_curve_arc(o, 5.0, a * kDeg, b * kDeg, edges[1]).ok() ||
            !api_curve_line(pb, o, edges[2]).ok() || !api_make_ewire(3, edges, wire).ok() ||
            !api_cover_wires(wire).ok() || !api_extrude_profile(wire, vector(0, 0, 4), 0.0, body).ok())
            return nullptr;
        api_del_entity(wire);
    }
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    for (int i = 0; i < faces.count(); ++i) {
        auto* f = static_cast<FACE*>(faces[i]);
        if (f->geometry() != nullptr && f->geometry()->equation().type() != plane_type)
            return f;
    }
    return nullptr;
}

TEST(CtrlineFaceKeyTest, AFaceKeySkipsFacesSpanningLessThanAnEighthOfHalfATurn)
{
    struct Row {
        const char* name;
        double from, to;
        double span;
        bool skipped;
    };
    const Row rows[] = {
        {"30 degrees", 10, 40, 30, false},
        {"20 degrees", 10, 30, 20, true},
        {"a whole turn", 0, 360, 360, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        BODY* body = nullptr;
        FACE* face = cylinderFace(r.from, r.to, body);
        ASSERT_NE(face, nullptr);
        EXPECT_NEAR(CtrlineKey::faceAngularRange(face).length(), r.span * kDeg, 1e-6);
        const CtrlineFaceKey key(face);
        // The flags do not count for a face key.
        EXPECT_EQ(key.skipFace(0, face), r.skipped);
        EXPECT_EQ(key.skipFace(7, face), r.skipped);
        EXPECT_EQ(key.hasTarget(), 1);
        EXPECT_EQ(key.keyValue(), reinterpret_cast<std::intptr_t>(face));
        api_del_entity(body);
    }
    // A face without loops turns fully from the low end.
    const interval none = CtrlineKey::faceAngularRange(nullptr);
    EXPECT_DOUBLE_EQ(none.start_pt(), 9999.0);
    EXPECT_DOUBLE_EQ(none.end_pt(), 2 * std::numbers::pi - 9999.0);
    EXPECT_EQ(CtrlineFaceKey().hasTarget(), 0);
}

class CtrlineFeatureKeyTest : public PartFixture {};

TEST_F(CtrlineFeatureKeyTest, AFeatureKeySkipsByItsFeatureAndTheViewsFlags)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    const DbRef__TsFwFeature feature = addFeature(part, "Plain");
    const CtrlineFeatureKey key(TsFwFeatureId(TsFwParentFeatureIdList(), feature, 1));
    EXPECT_EQ(key.keyId(), feature.id());
    EXPECT_EQ(key.hasTarget(), 1);
    EXPECT_FALSE(key.isFillet());
    // No rule of a kind applies: without the fillet flag the face is skipped,
    // with it only a fillet's face would be kept.
    EXPECT_TRUE(key.skipFace(0, nullptr));
    EXPECT_TRUE(key.skipFace(CtrlineKey::kFillets, nullptr));
    CtrlineFeatureKey::setFilletTest([](const TsFwFeature*) { return true; });
    EXPECT_FALSE(key.skipFace(CtrlineKey::kFillets, nullptr));
    EXPECT_TRUE(key.isFillet());
    // A feature whose editability keeps it from centre lines.
    {
        FwPartTestFeature* f = nullptr;
        ASSERT_EQ(tsdbOpenObject(f, feature.id(), TsDb::kForWrite), Tsrn::eOk);
        EXPECT_EQ(f->setXEditability(0x100), Fw::eOk);
        f->close();
    }
    EXPECT_TRUE(key.skipFace(CtrlineKey::kFillets, nullptr));
    CtrlineFeatureKey::setFilletTest(nullptr);
    // A key whose feature is gone skips every face.
    const CtrlineFeatureKey empty{TsFwFeatureId()};
    EXPECT_EQ(empty.hasTarget(), 0);
    EXPECT_TRUE(empty.skipFace(7, nullptr));
}

} // namespace

namespace {

// The selection filter the part's display entities consult.
class PartSelectionFilter : public PartFixture {
protected:
    TsDbObjectId display(const DbRef__TsFwPart& part, const char* name)
    {
        const DbRef__TsFwFeature f = addFeature(part, name);
        return append(db()->modelSpaceId(), new TsFwFeatureDisplay(f, 1));
    }
    static void select(const std::vector<TsDbObjectId>& ids, bool pickFirst = false)
    {
        tds_name ss{};
        tsrnMakeSelection(ids, ss, !pickFirst);
        if (pickFirst)
            tsedSSSetFirst(ss, nullptr);
        tsedSSFree(ss);
    }
};

TEST_F(PartSelectionFilter, ACommandActsOnAPartOnceWhateverOfItIsSelected)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    const TsDbObjectId a = display(part, "A"), b = display(part, "B");
    const DbRef__TsFwPart p(part.id(), TsDb::kForRead);
    TsDbObjectId entity;
    select({});
    EXPECT_EQ(p->ssFilterTsrnCommand(a, TsFwPart::kTransform, entity), TsFwPart::kNoSelection);
    // Two displays without their part: the first stands for the part.
    select({a, b});
    EXPECT_EQ(p->ssFilterTsrnCommand(a, TsFwPart::kTransform, entity), TsFwPart::kApplyToPart);
    EXPECT_EQ(entity, a);
    EXPECT_EQ(p->ssFilterTsrnCommand(b, TsFwPart::kTransform, entity), TsFwPart::kNothingToDo);
    // With the part selected too, no display acts.
    select({a, part.id(), b});
    EXPECT_EQ(p->ssFilterTsrnCommand(a, TsFwPart::kTransform, entity), TsFwPart::kNothingToDo);
    EXPECT_EQ(entity, part.id());
    // During CUTCLIP the pick-first set counts, not the current set.
    select({b}, true);
    TsRnSysVars::instance().setInternal("CMDNAMES", TsRnVarValue::ofString("CUTCLIP"));
    EXPECT_EQ(p->ssFilterTsrnCommand(b, TsFwPart::kTransform, entity), TsFwPart::kApplyToPart);
    TsRnSysVars::instance().setInternal("CMDNAMES", TsRnVarValue::ofString(""));
    EXPECT_EQ(p->ssFilterTsrnCommand(b, TsFwPart::kTransform, entity), TsFwPart::kNothingToDo);
}

} // namespace
