// Entity identity, attribute chains, named methods and values.
#include <gtest/gtest.h>

#include <gkr/api.h>

#include <cmath>
#include <vector>

#include "test_attribs.h"

namespace {
// The string from id() is matched against the second part of a METHOD_ID, so the two must be
// spelled alike.
struct IntArgs : METHOD_ARGS {
    int v;
    explicit IntArgs(int x) : v(x) {}
    const char* id() const override { return "int"; }
};
struct OtherArgs : METHOD_ARGS {
    const char* id() const override { return "other"; }
};
// The cast is unchecked. It holds only because call_method doesn't pass on arguments of another
// kind, which the test of named methods checks with OtherArgs.
int double_it(ATTRIB*, const METHOD_ARGS& a) { return 2 * static_cast<const IntArgs&>(a).v; }
}  // namespace

TEST(GkrEntity, IdentityLevelsAndTypeTests) {
    BODY* b = nullptr;
    ASSERT_TRUE(api_make_cuboid(2, 2, 2, b).ok());
    FACE* f = b->lump()->shell()->face();
    auto* rec = new REC_ATTRIB(f, 1);
    auto* val = new VAL_ATTRIB(f, 2.5);
    EXPECT_NE(REC_ATTRIB_TYPE, VAL_ATTRIB_TYPE);
    EXPECT_GE(REC_ATTRIB_TYPE, 1000);
    // own code at level 0 and at the own level, parents below, -1 above
    EXPECT_EQ(val->identity(0), VAL_ATTRIB_TYPE);
    EXPECT_EQ(val->identity(3), VAL_ATTRIB_TYPE);
    EXPECT_EQ(val->identity(2), REC_ATTRIB_TYPE);
    EXPECT_EQ(val->identity(1), ATTRIB_TYPE);
    EXPECT_EQ(val->identity(4), -1);
    // A negative level counts back from the entity's own: VAL_ATTRIB sits at level 3, so -1 gives
    // its parent at level 2.
    EXPECT_EQ(val->identity(-1), REC_ATTRIB_TYPE);
    EXPECT_EQ(rec->identity(3), -1);
    EXPECT_EQ(f->identity(1), FACE_TYPE);
    EXPECT_FALSE(is_entity_type(nullptr, FACE_TYPE, 1));
    EXPECT_EQ(f->geometry()->identity(2), PLANE_TYPE);
    // the kernel's tag sits at level 3 under its system attribute
    auto* tag = new ATTRIB_TAG(f, b, 5);
    EXPECT_EQ(tag->identity(3), ATTRIB_TAG_TYPE);
    EXPECT_EQ(tag->identity(2), ATTRIB_SYS_TYPE);
    EXPECT_EQ(tag->identity(1), ATTRIB_TYPE);
    EXPECT_EQ(find_attrib(f, ATTRIB_SYS_TYPE, ATTRIB_TAG_TYPE), tag);
    // Takes the tag off the face again, so the searches below meet only rec and val.
    tag->lose();

    // search by type per level, -1 meaning any
    EXPECT_EQ(find_attrib(f, REC_ATTRIB_TYPE), rec);
    // A search for the parent type also finds derived attributes, since val answers
    // REC_ATTRIB_TYPE at level 2.
    EXPECT_EQ(find_next_attrib(rec, REC_ATTRIB_TYPE), val);
    // The second type is compared at level 3, where rec has only -1, so the search passes over it
    // and reaches val.
    EXPECT_EQ(find_attrib(f, REC_ATTRIB_TYPE, VAL_ATTRIB_TYPE), val);
    EXPECT_EQ(find_next_attrib(val, REC_ATTRIB_TYPE), nullptr);
    EXPECT_EQ(find_attrib(b, REC_ATTRIB_TYPE), nullptr);

    // unhook leaves the chain; move puts it on another owner
    rec->unhook();
    EXPECT_EQ(f->attrib(), val);
    EXPECT_EQ(val->previous(), nullptr);
    rec->move(b);
    EXPECT_EQ(find_attrib(b, REC_ATTRIB_TYPE), rec);
    EXPECT_EQ(rec->entity(), b);
    rec->lose();
    EXPECT_EQ(find_attrib(b, REC_ATTRIB_TYPE), nullptr);
    api_del_entity(b);
}

TEST(GkrEntity, NamedMethodsCheckTheArgumentKind) {
    ATTRIB::method_table().add(METHOD_ID("double", "int"), double_it);
    ATTRIB a;
    EXPECT_EQ(a.call_method(METHOD_ID("double", "int"), IntArgs(21)), 42);
    // The name is registered, but the argument's id differs, so the result is 0 and double_it
    // isn't run. An unknown name gives 0 as well, so a caller can't tell either from a method that
    // returned 0.
    EXPECT_EQ(a.call_method(METHOD_ID("double", "int"), OtherArgs()), 0);
    EXPECT_EQ(a.call_method(METHOD_ID("missing", "int"), IntArgs(1)), 0);
    // Adding under a key already in use returns the function held there before.
    EXPECT_EQ(ATTRIB::method_table().add(METHOD_ID("double", "int"), nullptr), &double_it);
}

TEST(GkrEntity, EntityListKeepsIndicesAndHasNoDuplicates) {
    ENTITY a, b, c;
    ENTITY_LIST l;
    EXPECT_EQ(l.add(&a), 0);
    EXPECT_EQ(l.add(&b), 1);
    EXPECT_EQ(l.add(&a), 0);
    EXPECT_EQ(l.add(nullptr), -1);
    // Removal leaves a gap instead of shifting the rest: b stays at 1 and c goes to 2, not into
    // the free 0. The iteration count and first() and next() pass over the gap.
    EXPECT_EQ(l.remove(&a), 0);
    EXPECT_EQ(l.add(&c), 2);
    EXPECT_EQ(l.lookup(&b), 1);
    EXPECT_EQ(l.iteration_count(), 2);
    EXPECT_EQ(l.first(), &b);
    EXPECT_EQ(l.next(), &c);
    EXPECT_EQ(l.next(), nullptr);
}

TEST(GkrEntity, EntityListKeepsIndicesWhileItGrowsAndAfterRemovals) {
    // Enough entities to outgrow the list's first table several times.
    std::vector<ENTITY> ents(300);
    ENTITY_LIST l;
    for (int i = 0; i < 300; ++i) ASSERT_EQ(l.add(&ents[i]), i);
    for (int i = 0; i < 300; i += 2) EXPECT_EQ(l.remove(&ents[i]), i);
    EXPECT_EQ(l.remove(&ents[0]), -1);
    for (int i = 0; i < 300; ++i) EXPECT_EQ(l.lookup(&ents[i]), i % 2 ? i : -1) << i;
    EXPECT_EQ(l.iteration_count(), 150);
    // A removed entity added again comes at the end; the others keep theirs.
    EXPECT_EQ(l.add(&ents[10]), 300);
    EXPECT_EQ(l.add(&ents[11]), 11);
    EXPECT_EQ(l.lookup(&ents[10]), 300);
    // Count includes the gaps, unlike iteration_count: 300 original places plus the one for the
    // entity added again.
    EXPECT_EQ(l.count(), 301);
    l.clear();
    EXPECT_EQ(l.lookup(&ents[11]), -1);
    // Clearing also restarts the numbering, so the old index 11 isn't kept.
    EXPECT_EQ(l.add(&ents[11]), 0);
}

TEST(GkrValues, TransformsComposeAndInvert) {
    // The left factor acts first: (1, 0, 0) turns to (0, 1, 0), then moves to (1, 3, 3). In the
    // other order it would end at (-2, 2, 3).
    transf t = rotate_transf(M_PI / 2, vector(0, 0, 1)) * translate_transf(vector(1, 2, 3));
    position p = position(1, 0, 0) * t;
    EXPECT_NEAR(p.x(), 1, 1e-12);
    EXPECT_NEAR(p.y(), 3, 1e-12);
    EXPECT_NEAR(p.z(), 3, 1e-12);
    position q = p * t.inverse();
    EXPECT_TRUE(same_point(q, position(1, 0, 0), 1e-12));
    EXPECT_TRUE(reflect_transf(vector(1, 0, 0)).reflect());
    EXPECT_TRUE((scale_transf(2) * scale_transf(0.5)).identity());
    // The angle is measured counter-clockwise about the given axis, so it is 270 degrees here and
    // not the shorter 90.
    EXPECT_NEAR(angle_between(vector(1, 0, 0), vector(0, -1, 0), unit_vector(0, 0, 1)), 1.5 * M_PI, 1e-12);
    interval unset;
    EXPECT_EQ(unset.type(), interval_unknown);
    EXPECT_TRUE(interval(1, 0).empty());
    box bx(position(0, 0, 0), position(1, 1, 1));
    // A point on the boundary counts as inside: z = 1.0 is the top of the box.
    EXPECT_TRUE(bx >> position(0.5, 0.5, 1.0));
    EXPECT_FALSE(bx >> position(0.5, 0.5, 1.1));
    EXPECT_STREQ(find_err_mess(GKR_INTERRUPT), "operation interrupted by the user");
}

TEST(GkrValues, KernelUseLeavesFloatingPointTrapsOff) {
    BODY* b = nullptr;
    ASSERT_TRUE(api_make_sphere(1, b).ok());  // installs the engine's signal handling
    // Volatile keeps the compiler from working out the division beforehand, so it really runs with
    // the trap settings the kernel left.
    volatile double zero = 0;
    double inf = 1.0 / zero;  // would end the process if the kernel had enabled traps
    EXPECT_TRUE(std::isinf(inf));
    api_del_entity(b);
}
