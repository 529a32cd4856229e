// A picked model edge owns the outline edges of a silhouette pick: copies share
// them, a second silhouette replaces them, and they are released once, when the
// last holder lets them go.
#include "part/FwPartPick.h"
#include "select/FwModelEdgeRep.h"

#include <gkr/api.h>
#include <gkr/entity_list.h>
#include <gkr/topology.h>
#include <qit/CI_SelectionSet.h>
#include <tsrn/TsRnSysVars.h>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {
EDGE* outline(double y)
{
    EDGE* e = nullptr;
    EXPECT_TRUE(api_curve_line(position(0, y, 0), position(10, y, 0), e).ok());
    return e;
}
bool released(EDGE* e) { return get_owning_body(e)->is_deleted(); }
} // namespace

TEST(ModelEdgeRep, OwnsTheSilhouetteEdgesUntilTheLastHolderLetsThemGo)
{
    FwModelEdgeRep empty;
    empty.clear();
    empty.clear();
    EXPECT_FALSE(empty.isSilhouette());
    EXPECT_EQ(empty.edge(), nullptr);

    BODY* box = nullptr;
    ASSERT_TRUE(api_make_cuboid(10, 10, 10, box).ok());
    FACE* face = box->lump()->shell()->face();
    EDGE *a = outline(0), *b = outline(1), *c = outline(2);
    const position at(1, 2, 3);
    const transf view = translate_transf(vector(0, 0, 5));

    FwModelEdgeRep rep;
    rep.set(a, view, at, face, ENTITY_LIST());
    EXPECT_TRUE(rep.isSilhouette()); // an empty outline list counts
    ENTITY_LIST first, second;
    first.add(a);
    first.add(b);
    second.add(b);
    second.add(c);
    rep.set(a, view, at, face, first);
    rep.set(b, view, at, face, second);
    EXPECT_TRUE(released(a));  // replaced
    EXPECT_FALSE(released(b)); // held again
    ASSERT_EQ(rep.elist().iteration_count(), 2);
    EXPECT_EQ(rep.elist()[0], b);
    EXPECT_EQ(rep.elist()[1], c);

    // The edge alone keeps the outline.
    rep.set(c);
    EXPECT_EQ(rep.edge(), c);
    EXPECT_TRUE(rep.isSilhouette());
    EXPECT_EQ(rep.face(), face);
    EXPECT_EQ(rep.pickPosition().z(), 3);
    {
        const FwModelEdgeRep copy = rep;
        rep.clear();
        rep.clear();
        EXPECT_FALSE(rep.isSilhouette());
        EXPECT_EQ(rep.edge(), nullptr);
        EXPECT_FALSE(released(b)); // the copy still holds them
        EXPECT_TRUE(copy.isSilhouette());
    }
    EXPECT_TRUE(released(b));
    EXPECT_TRUE(released(c));
    api_del_entity(box);
}

// A pick fills the view and point: a pick list from its own view and point, a
// toolkit selection from its point in the current view (VIEWDIR, VIEWCTR).
TEST(ModelEdgeRep, TakesTheViewAndPointOfAPick)
{
    BODY* box = nullptr;
    ASSERT_TRUE(api_make_cuboid(10, 10, 10, box).ok());
    FACE* face = box->lump()->shell()->face();
    EDGE* a = outline(0);
    EDGE* b = outline(1);
    const auto near = [](const vector& v, double x, double y, double z) {
        return std::fabs(v.x() - x) < 1e-12 && std::fabs(v.y() - y) < 1e-12 && std::fabs(v.z() - z) < 1e-12;
    };

    TsFwPickList picks;
    picks.pickPoint = TsGePoint3d(1, 2, 3);
    picks.viewTransform = TsGeMatrix3d::translation(TsGeVector3d(0, 0, 5)) * TsGeMatrix3d::planeToWorld({1, 0, 0});
    FwModelEdgeRep rep;
    rep.set(picks, a);
    EXPECT_EQ(rep.edge(), a);
    EXPECT_FALSE(rep.isSilhouette());
    EXPECT_TRUE(near(rep.pickPosition() - position(0, 0, 0), 1, 2, 3));
    EXPECT_TRUE(near(rep.viewTransf().translation(), 0, 0, 5));
    EXPECT_TRUE(near(rep.viewTransf().affine_row(2), 1, 0, 0)); // the view's z, world x

    ENTITY_LIST outlines;
    outlines.add(b);
    rep.set(picks, b, face, outlines);
    ASSERT_TRUE(rep.isSilhouette());
    EXPECT_EQ(rep.face(), face);
    EXPECT_EQ(rep.elist()[0], b);

    TsRnSysVars& vars = TsRnSysVars::instance();
    vars.setInternal("VIEWDIR", TsRnVarValue::ofPoint(0, -2, 0));
    vars.setInternal("VIEWCTR", TsRnVarValue::ofPoint(4, 5, 6));
    CI_Selection selection;
    selection.pickPoint[0] = 7;
    selection.pickPoint[1] = 8;
    selection.pickPoint[2] = 9;
    FwModelEdgeRep fromSelection;
    fromSelection.set(selection, a);
    EXPECT_TRUE(near(fromSelection.pickPosition() - position(0, 0, 0), 7, 8, 9));
    EXPECT_TRUE(near(fromSelection.viewTransf().translation(), 4, 5, 6));
    EXPECT_TRUE(near(fromSelection.viewTransf().affine_row(2), 0, -1, 0));
    // A view direction that is not finite gives no view to speak of.
    vars.setInternal("VIEWDIR", TsRnVarValue::ofPoint(std::numeric_limits<double>::quiet_NaN(), 0, 1));
    fromSelection.set(selection, a, face, ENTITY_LIST());
    EXPECT_TRUE(fromSelection.viewTransf().identity());
    EXPECT_TRUE(fromSelection.isSilhouette());
    vars.reset();

    rep.clear();
    EXPECT_TRUE(get_owning_body(b)->is_deleted());
    api_del_entity(get_owning_body(a));
    api_del_entity(box);
}
