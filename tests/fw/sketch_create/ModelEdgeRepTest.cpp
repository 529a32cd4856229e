// A picked model edge owns the outline edges of a silhouette pick: copies share
// them, a second silhouette replaces them, and they are released once, when the
// last holder lets them go.
#include "select/FwModelEdgeRep.h"

#include <gkr/api.h>
#include <gkr/entity_list.h>
#include <gkr/topology.h>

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
