// Transforms that scale, mirror or shear: baked into the shape, entities and attributes kept.
#include <gtest/gtest.h>

#include <gkr/api.h>

#include <cmath>

#include "test_attribs.h"
#include "test_bodies.h"

namespace {
double volume(BODY* b) {
    mass_props m;
    EXPECT_TRUE(api_body_mass_pr(b, m).ok());
    return m.volume;
}
// Equal end radii of 1 make the frustum a cylinder of volume 4 pi. The shift is rigid and stays on
// the body as its transform, so a later scale or mirror has to be baked in together with it.
BODY* cylinder_at(double x) {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_frustum(4, 1, 1, 1, b).ok());  // z in [0, 4]
    api_apply_transf(b, translate_transf(vector(x, 0, 0)));
    return b;
}
REC_ATTRIB* rec(ENTITY* e) { return static_cast<REC_ATTRIB*>(find_attrib(e, REC_ATTRIB_TYPE)); }
}  // namespace

TEST(GkrTransforms, ScaleAndMirrorAreBakedIntoBlocksAndCylinders) {
    struct Case {
        const char* name;
        BODY* (*make)();
        transf t;
        double vol;
        // The values follow from the 2 x 3 x 4 block. The shear adds half of y to x, so x runs
        // from 1 + 0.5 * 2 = 2 to 3 + 0.5 * 5 = 5.5. A mirror swaps low and high: z from 3 to 7
        // becomes -7 to -3, then -21 to -9 once scaled by 3. The box's middle must lie inside the
        // shape, as it is the point tested for containment.
        box want;
    } cases[] = {
        {"block scale", [] { return block(1, 2, 3, 3, 5, 7); }, scale_transf(2), 8 * 24, box(position(2, 4, 6), position(6, 10, 14))},
        {"block mirror", [] { return block(1, 2, 3, 3, 5, 7); }, reflect_transf(vector(1, 0, 0)), 24, box(position(-3, 2, 3), position(-1, 5, 7))},
        {"cylinder scale", [] { return cylinder_at(10); }, scale_transf(0.5), M_PI * 4 / 8, box(position(4.5, -0.5, 0), position(5.5, 0.5, 2))},
        {"cylinder mirror", [] { return cylinder_at(10); }, reflect_transf(vector(1, 0, 0)), M_PI * 4, box(position(-11, -1, 0), position(-9, 1, 4))},
        {"block mirror then scale", [] { return block(1, 2, 3, 3, 5, 7); }, reflect_transf(vector(0, 0, 1)) * scale_transf(3),
         27 * 24, box(position(3, 6, -21), position(9, 15, -9))},
        {"block shear", [] { return block(1, 2, 3, 3, 5, 7); },
         transf(vector(1, 0, 0), vector(0.5, 1, 0), vector(0, 0, 1), vector(0, 0, 0)), 24,
         box(position(2, 2, 3), position(5.5, 5, 7))},
    };
    for (auto& c : cases) {
        BODY* b = c.make();
        std::vector<ENTITY*> faces = b->entities(GK_FACE), edges = b->entities(GK_EDGE);
        new REC_ATTRIB(b, 1);
        new REC_ATTRIB(faces[0], 2);
        // The log is compared whole below, so entries made while building and attaching must go
        // first.
        notification_log().clear();

        ASSERT_TRUE(api_apply_transf(b, c.t).ok()) << c.name;
        // One entry for each of the two attributes, on the body and on faces[0]; any further
        // notice would break the match.
        EXPECT_EQ(notification_log(), (std::vector<std::string>{"trans", "trans"})) << c.name;
        EXPECT_TRUE(!b->transform() || b->transform()->identity()) << c.name;  // nothing left the engine refuses
        EXPECT_NEAR(volume(b), c.vol, 1e-6 * c.vol) << c.name;
        box bx = get_body_box(b);
        ASSERT_FALSE(bx.empty()) << c.name;
        EXPECT_TRUE(same_point(bx.low(), c.want.low(), 1e-6)) << c.name;
        EXPECT_TRUE(same_point(bx.high(), c.want.high(), 1e-6)) << c.name;
        EXPECT_TRUE(api_check_entity(b).ok()) << c.name;
        point_containment pc;
        // A mirror reverses handedness; faces not turned to match would leave the material on the
        // outer side.
        ASSERT_TRUE(api_point_in_body(c.want.mid(), b, pc).ok()) << c.name;
        EXPECT_EQ(pc, point_inside) << c.name;
        // The same entities, with their attributes, describe the transformed shape.
        EXPECT_EQ(b->entities(GK_FACE), faces) << c.name;
        EXPECT_EQ(b->entities(GK_EDGE), edges) << c.name;
        for (ENTITY* f : faces) EXPECT_FALSE(f->is_deleted()) << c.name;
        ASSERT_NE(rec(faces[0]), nullptr) << c.name;
        EXPECT_EQ(rec(faces[0])->tag(), 2) << c.name;
        EXPECT_EQ(rec(b)->tag(), 1) << c.name;
        api_del_entity(b);
    }
}

TEST(GkrTransforms, BakedTransformRollsBackWithItsBoard) {
    BODY* b = block(0, 0, 0, 1, 2, 3);
    api_apply_transf(b, translate_transf(vector(5, 0, 0)));  // kept as a rigid body transform
    ASSERT_NE(b->transform(), nullptr);
    std::vector<ENTITY*> faces = b->entities(GK_FACE);

    api_bb_begin();
    ASSERT_TRUE(api_apply_transf(b, scale_transf(2)).ok());
    EXPECT_NEAR(volume(b), 48, 1e-6);
    // Ending the board with a failed outcome undoes the scale: the volume returns from 48 to 1 * 2
    // * 3 = 6. The shift by 5 came before the board opened, so it must survive.
    outcome failed(GKR_CHECK_FAILED);
    api_bb_end(failed);

    EXPECT_NEAR(volume(b), 6, 1e-9);
    ASSERT_NE(b->transform(), nullptr);
    box bx = get_body_box(b);
    EXPECT_TRUE(same_point(bx.low(), position(5, 0, 0), 1e-6));
    EXPECT_TRUE(same_point(bx.high(), position(6, 2, 3), 1e-6));
    EXPECT_EQ(b->entities(GK_FACE), faces);
    api_del_entity(b);
}

TEST(GkrTransforms, BodyTransformThatCannotPlaceIsRefused) {
    BODY* b = block(0, 0, 0, 1, 1, 1);
    // api_apply_transf bakes such transforms into the shape, but this call only sets a placement,
    // which can neither scale nor mirror.
    for (const transf& t : {scale_transf(2), reflect_transf(vector(0, 1, 0))}) {
        EXPECT_EQ(api_change_body_trans(b, &t).error_number(), GKR_BAD_ARGUMENT);
        EXPECT_EQ(b->transform(), nullptr);
        EXPECT_NEAR(volume(b), 1, 1e-9);
    }
    api_del_entity(b);
}
