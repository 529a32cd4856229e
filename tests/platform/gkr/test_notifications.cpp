// Owner notifications raised from real operations: split, merge, copy, transform,
// replace and lose, and entity identity across them.
#include <gtest/gtest.h>

#include <gkr/api.h>
#include <gkr/stages.h>

#include <algorithm>

#include "test_attribs.h"
#include "test_bodies.h"

namespace {
// Faces whose box lies in the plane z = h.
std::vector<FACE*> faces_at_z(BODY* b, double h) {
    std::vector<FACE*> out;
    for (ENTITY* f : b->entities(GK_FACE)) {
        box bx = static_cast<FACE*>(f)->bound();
        if (std::fabs(bx.low().z() - h) < 1e-6 && std::fabs(bx.high().z() - h) < 1e-6) out.push_back(static_cast<FACE*>(f));
    }
    return out;
}
int count(const std::string& what) {
    auto& l = notification_log();
    return (int)std::count(l.begin(), l.end(), what);
}
REC_ATTRIB* rec(ENTITY* e) { return static_cast<REC_ATTRIB*>(find_attrib(e, REC_ATTRIB_TYPE)); }
}  // namespace

TEST(GkrNotifications, SlotAcrossAFaceSplitsIt) {
    BODY* b = block(-5, -5, -5, 5, 5, 5);
    FACE* top = faces_at_z(b, 5).at(0);
    new REC_ATTRIB(top, 7);
    notification_log().clear();
    BODY* slot = block(-1, -10, 4, 1, 10, 6);
    ASSERT_TRUE(api_subtract(slot, b).ok());
    auto tops = faces_at_z(b, 5);
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_EQ(count("split"), 1);
    // the face lives on as one piece; the other piece got its own tag through split_owner
    EXPECT_TRUE(std::find(tops.begin(), tops.end(), top) != tops.end());
    EXPECT_FALSE(top->is_deleted());
    for (FACE* f : tops) {
        ASSERT_NE(rec(f), nullptr);
        EXPECT_EQ(rec(f)->tag(), 7);
    }
    EXPECT_EQ(count("lose"), 0);
    api_del_entity(b);
}

TEST(GkrNotifications, UniteOfTouchingBlocksMergesCoplanarFaces) {
    BODY* a = block(-10, 0, 0, 0, 10, 10);
    BODY* c = block(0, 0, 0, 10, 10, 10);
    FACE* ta = faces_at_z(a, 10).at(0);
    FACE* tc = faces_at_z(c, 10).at(0);
    new REC_ATTRIB(ta, 1);
    new REC_ATTRIB(tc, 2);
    notification_log().clear();
    ASSERT_TRUE(api_unite(c, a).ok());
    EXPECT_EQ(a->entities(GK_FACE).size(), 6u);
    auto tops = faces_at_z(a, 10);
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_EQ(tops[0], ta);  // the blank's face survives
    EXPECT_TRUE(tc->is_deleted());
    EXPECT_EQ(count("merge:0"), 1);  // told to the survivor's tag
    EXPECT_GE(count("merge:1"), 1);  // and to the lost face's tag
    ASSERT_NE(rec(ta), nullptr);
    EXPECT_EQ(rec(ta)->tag(), 1);
    EXPECT_TRUE(c->is_deleted());
    api_del_entity(a);
}

TEST(GkrNotifications, CopyTransformReplaceLose) {
    BODY* b = block(-5, -5, -5, 5, 5, 5);
    FACE* top = faces_at_z(b, 5).at(0);
    new REC_ATTRIB(top, 3);
    new REC_ATTRIB(b, 4);

    notification_log().clear();
    BODY* copy = nullptr;
    ASSERT_TRUE(api_copy_body(b, copy).ok());
    EXPECT_EQ(count("copy"), 2);
    auto ctops = faces_at_z(copy, 5);
    ASSERT_EQ(ctops.size(), 1u);
    EXPECT_NE(ctops[0], top);
    ASSERT_NE(rec(ctops[0]), nullptr);
    EXPECT_EQ(rec(ctops[0])->tag(), 3);
    EXPECT_EQ(rec(copy)->tag(), 4);

    notification_log().clear();
    ASSERT_TRUE(api_apply_transf(copy, translate_transf(vector(0, 0, 1))).ok());
    EXPECT_EQ(count("trans"), 2);
    ASSERT_TRUE(api_change_body_trans(copy, nullptr).ok());
    EXPECT_EQ(faces_at_z(copy, 6).at(0), ctops[0]);  // same entity, moved shape

    // a slab removal loses the top face and its tag
    notification_log().clear();
    BODY* slab = block(-10, -10, 3, 10, 10, 10);
    ASSERT_TRUE(api_subtract(slab, b).ok());
    EXPECT_TRUE(top->is_deleted());
    EXPECT_EQ(count("lose"), 1);
    EXPECT_EQ(faces_at_z(b, 3).size(), 1u);

    // covering a wire replaces the wire by a loop
    position p[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    BODY* w = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 5, p, w).ok());
    WIRE* wire = w->wire();
    EDGE* e0 = static_cast<EDGE*>(w->entities(GK_EDGE)[0]);
    new REC_ATTRIB(wire, 5);
    notification_log().clear();
    ASSERT_TRUE(api_cover_wires(w).ok());
    EXPECT_EQ(count("replace"), 1);
    EXPECT_TRUE(wire->is_deleted());
    ENTITY_LIST loops;
    api_get_loops(w, loops);
    ASSERT_EQ(loops.iteration_count(), 1);
    ASSERT_NE(rec(loops[0]), nullptr);
    EXPECT_EQ(rec(loops[0])->tag(), 5);
    EXPECT_FALSE(e0->is_deleted());  // the edges keep their identity
    EXPECT_EQ(w->entities(GK_EDGE)[0], e0);
    for (BODY* x : {b, copy, w}) api_del_entity(x);
}

TEST(GkrNotifications, ACopyTellsTheGeometryOfEveryFaceAndEdge)
{
    // A slot across the top leaves two top faces on one surface; the engine copies that
    // surface once per face, so both copies must be told.
    BODY* b = block(-5, -5, -5, 5, 5, 5);
    ASSERT_TRUE(api_subtract(block(-1, -10, 4, 1, 10, 6), b).ok());
    auto tops = faces_at_z(b, 5);
    ASSERT_EQ(tops.size(), 2u);
    ASSERT_EQ(tops[0]->geometry(), tops[1]->geometry());
    new REC_ATTRIB(tops[0]->geometry(), 11);
    // every curve carries a number of its own (pieces of a split edge share one curve),
    // so a copy told the wrong curve shows
    const auto& edges = b->entities(GK_EDGE);
    for (size_t i = 0; i < edges.size(); ++i)
        if (CURVE* c = static_cast<EDGE*>(edges[i])->geometry(); c && !rec(c))
            new REC_ATTRIB(c, 100 + (int)i);

    BODY* copy = nullptr;
    ASSERT_TRUE(api_copy_body(b, copy).ok());
    auto ctops = faces_at_z(copy, 5);
    ASSERT_EQ(ctops.size(), 2u);
    for (FACE* f : ctops) {
        ASSERT_NE(rec(f->geometry()), nullptr);
        EXPECT_EQ(rec(f->geometry())->tag(), 11);
    }
    for (ENTITY* e : copy->entities(GK_FACE))
        if (std::find(ctops.begin(), ctops.end(), e) == ctops.end())
            EXPECT_EQ(rec(static_cast<FACE*>(e)->geometry()), nullptr);
    const auto& cedges = copy->entities(GK_EDGE);
    ASSERT_EQ(cedges.size(), edges.size());
    for (size_t i = 0; i < cedges.size(); ++i) {
        CURVE* c = static_cast<EDGE*>(cedges[i])->geometry();
        if (!c)
            continue;
        ASSERT_NE(rec(c), nullptr) << i;
        EXPECT_EQ(rec(c)->tag(), rec(static_cast<EDGE*>(edges[i])->geometry())->tag()) << i;
    }
    api_del_entity(b);
    api_del_entity(copy);
}

TEST(GkrNotifications, CombineKeepsBothBodiesEntitiesAsTheyAre)
{
    // touching along x = 2 (after its transform): a unite would merge the coplanar faces
    BODY* to = block(0, 0, 0, 2, 2, 2);
    BODY* from = block(2, 0, -1, 4, 2, 1);
    ASSERT_TRUE(api_apply_transf(from, translate_transf(vector(0, 0, 1))).ok());
    const std::vector<ENTITY*> toFaces = to->entities(GK_FACE);
    const std::vector<ENTITY*> fromFaces = from->entities(GK_FACE);
    FACE* ftop = nullptr; // the top face, wherever the body's transform puts it
    for (ENTITY* f : fromFaces)
        if (!ftop || static_cast<FACE*>(f)->bound().low().z() > ftop->bound().low().z() + 0.5)
            ftop = static_cast<FACE*>(f);
    new REC_ATTRIB(ftop, 21);
    notification_log().clear();
    ASSERT_TRUE(api_combine_body(from, to).ok());
    EXPECT_TRUE(notification_log().empty()); // nothing split, merged, replaced or lost
    EXPECT_TRUE(from->is_deleted());
    ENTITY_LIST lumps;
    api_get_lumps(to, lumps);
    EXPECT_EQ(lumps.iteration_count(), 2);
    mass_props m;
    ASSERT_TRUE(api_body_mass_pr(to, m).ok());
    EXPECT_NEAR(m.volume, 16, 1e-9);
    ASSERT_EQ(to->entities(GK_FACE).size(), 12u);
    for (ENTITY* f : toFaces)
        EXPECT_NE(std::find(to->entities(GK_FACE).begin(), to->entities(GK_FACE).end(), f),
                  to->entities(GK_FACE).end());
    for (ENTITY* f : fromFaces) {
        EXPECT_FALSE(f->is_deleted());
        EXPECT_EQ(static_cast<FACE*>(f)->body(), to);
    }
    // both tops stay apart on the one plane, each with its tag
    const std::vector<FACE*> tops = faces_at_z(to, 2);
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_NE(std::find(tops.begin(), tops.end(), ftop), tops.end());
    EXPECT_EQ(rec(ftop)->tag(), 21);
    api_del_entity(to);
}

TEST(GkrNotifications, StageOneFindsWhereBodiesMeetAndChangesNeither)
{
    struct Case {
        const char* name;
        double x0, y0, z0, x1, y1, z1; // the tool block, before its transform (up 1)
        bool meet;
    } cases[] = {
        {"overlapping", 1, 1, -2, 3, 3, 0.1, true},
        {"touching a face", 2, 0, -1, 4, 2, 1, true},
        {"apart", 5, 5, 5, 6, 6, 6, false},
        // the tool stands in the blank's box (its notch) but meets none of its faces
        {"in the box, outside the body", 0.5, 0.5, 0.5, 1.5, 1.5, 1.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // a block with a corner notch: three slabs 0.25 thick, the last case's tool in the notch
        BODY* blank = block(0, 0, 0, 2, 2, 2);
        ASSERT_TRUE(api_subtract(block(0.25, 0.25, 0.25, 2.5, 2.5, 2.5), blank).ok());
        BODY* tool = block(c.x0, c.y0, c.z0 - 1, c.x1, c.y1, c.z1 - 1);
        ASSERT_TRUE(api_apply_transf(tool, translate_transf(vector(0, 0, 1))).ok()); // kept on the body
        const std::vector<ENTITY*> blankFaces = blank->entities(GK_FACE);
        const std::vector<ENTITY*> toolFaces = tool->entities(GK_FACE);
        notification_log().clear();
        new REC_ATTRIB(blankFaces[0], 1);
        BODY* graph = nullptr;
        ASSERT_TRUE(bool_stage_one(tool, blank, graph).ok());
        ASSERT_NE(graph, nullptr);
        EXPECT_EQ(graph->wire() != nullptr, c.meet);
        EXPECT_TRUE(notification_log().empty());
        EXPECT_EQ(blank->entities(GK_FACE), blankFaces);
        EXPECT_EQ(tool->entities(GK_FACE), toolFaces);
        ASSERT_NE(tool->transform(), nullptr);
        if (c.meet) {
            // every curve lies on the tool's boundary, in model space
            box gb = graph->bound();
            box tb = tool->bound();
            EXPECT_GE(gb.low().z(), tb.low().z() - 1e-6);
            EXPECT_LE(gb.high().z(), tb.high().z() + 1e-6);
        }
        api_del_entity(graph);
        api_del_entity(tool);
        api_del_entity(blank);
    }
    BODY* a = block(0, 0, 0, 1, 1, 1);
    BODY* g = nullptr;
    EXPECT_EQ(bool_stage_one(a, a, g).error_number(), GKR_BAD_ARGUMENT);
    EXPECT_EQ(bool_stage_one(nullptr, a, g).error_number(), GKR_NULL_ARGUMENT);
    EXPECT_EQ(g, nullptr);
    api_del_entity(a);
}

TEST(GkrNotifications, AUnionIntoABodyHoldingNothingTakesTheToolAsItIs)
{
    for (BOOL_TYPE type : {UNION, SUBTRACTION, INTERSECTION}) {
        SCOPED_TRACE(type);
        BODY* empty = new BODY;
        BODY* tool = block(0, 0, 0, 2, 3, 4);
        FACE* top = faces_at_z(tool, 4).at(0);
        new REC_ATTRIB(top, 5);
        ASSERT_TRUE(api_boolean(tool, empty, type).ok());
        EXPECT_TRUE(tool->is_deleted());
        ENTITY_LIST lumps;
        api_get_lumps(empty, lumps);
        if (type == UNION) {
            ASSERT_EQ(lumps.iteration_count(), 1);
            ASSERT_EQ(faces_at_z(empty, 4).size(), 1u);
            EXPECT_EQ(faces_at_z(empty, 4)[0], top);
            EXPECT_EQ(rec(top)->tag(), 5);
            // and it goes on as any body
            ASSERT_TRUE(api_unite(block(2, 0, 0, 3, 3, 4), empty).ok());
            mass_props m;
            ASSERT_TRUE(api_body_mass_pr(empty, m).ok());
            EXPECT_NEAR(m.volume, 36, 1e-9);
        } else {
            EXPECT_EQ(lumps.iteration_count(), 0);
        }
        api_del_entity(empty);
    }
}
