// Owner notifications raised from real operations: split, merge, copy, transform,
// replace and lose, and entity identity across them.
#include <gtest/gtest.h>

#include <gkr/api.h>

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
