// Save and restore of bodies with attributes: order, data and damaged input.
#include <gtest/gtest.h>

#include <gkr/api.h>
#include <gkr/savres.h>

#include "test_attribs.h"

namespace {
BODY* holed_block() {
    BODY *b = nullptr, *c = nullptr;
    api_make_cuboid(10, 10, 10, b);
    api_make_frustum(20, 2, 2, 2, c);
    api_apply_transf(c, translate_transf(vector(0, 0, -10)));
    api_subtract(c, b);
    api_apply_transf(b, translate_transf(vector(1, 2, 3)));
    return b;
}
position centre(ENTITY* e) {
    if (auto* f = dynamic_cast<FACE*>(e)) return f->bound().mid();
    if (auto* ed = dynamic_cast<EDGE*>(e)) return ed->mid_pos();
    if (auto* v = dynamic_cast<VERTEX*>(e)) return v->coords();
    return position();
}
}  // namespace

TEST(GkrSave, RoundTripKeepsOrderAttributesAndTransform) {
    BODY* b = holed_block();
    int i = 0;
    for (ENTITY* f : b->entities(GK_FACE)) new REC_ATTRIB(f, ++i);
    for (ENTITY* e : b->entities(GK_EDGE)) new VAL_ATTRIB(e, 0.5 * ++i);
    new VAL_ATTRIB(b, -1);
    ENTITY_LIST out;
    out.add(b);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(api_save_entity_list(bytes, out).ok());

    ENTITY_LIST in;
    ASSERT_TRUE(api_restore_entity_list(bytes.data(), bytes.size(), in).ok());
    ASSERT_EQ(in.iteration_count(), 1);
    auto* r = dynamic_cast<BODY*>(in[0]);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->transform(), nullptr);
    EXPECT_NEAR(r->transform()->translation().y(), 2, 1e-12);
    for (gkr_kind k : {GK_LUMP, GK_SHELL, GK_FACE, GK_LOOP, GK_COEDGE, GK_EDGE, GK_VERTEX, GK_SURFACE, GK_CURVE}) {
        ASSERT_EQ(r->entities(k).size(), b->entities(k).size()) << k;
    }
    for (gkr_kind k : {GK_FACE, GK_EDGE, GK_VERTEX})
        for (size_t j = 0; j < b->entities(k).size(); ++j)
            EXPECT_TRUE(same_point(centre(r->entities(k)[j]), centre(b->entities(k)[j]), 1e-9)) << k << " " << j;
    for (size_t j = 0; j < b->entities(GK_FACE).size(); ++j) {
        auto* a = static_cast<REC_ATTRIB*>(find_attrib(r->entities(GK_FACE)[j], REC_ATTRIB_TYPE));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->tag(), (int)j + 1);
        EXPECT_EQ(a->entity(), r->entities(GK_FACE)[j]);
    }
    for (size_t j = 0; j < b->entities(GK_EDGE).size(); ++j) {
        auto* a = static_cast<VAL_ATTRIB*>(find_attrib(r->entities(GK_EDGE)[j], REC_ATTRIB_TYPE, VAL_ATTRIB_TYPE));
        ASSERT_NE(a, nullptr);
        EXPECT_DOUBLE_EQ(a->value(), static_cast<VAL_ATTRIB*>(find_attrib(b->entities(GK_EDGE)[j], REC_ATTRIB_TYPE))->value());
    }
    EXPECT_NE(find_attrib(r, REC_ATTRIB_TYPE, VAL_ATTRIB_TYPE), nullptr);
    // surfaces and curves list in the same order after the round trip
    ENTITY_LIST s1, s2, c1, c2;
    get_all_surfaces(b, s1);
    get_all_surfaces(r, s2);
    get_all_curves(b, c1);
    get_all_curves(r, c2);
    ASSERT_EQ(s1.iteration_count(), s2.iteration_count());
    for (int j = 0; j < s1.count(); ++j) EXPECT_EQ(s1[j]->identity(2), s2[j]->identity(2));
    ASSERT_EQ(c1.iteration_count(), c2.iteration_count());
    for (int j = 0; j < c1.count(); ++j) EXPECT_EQ(c1[j]->identity(2), c2[j]->identity(2));
    // coedge rings are rebuilt
    for (ENTITY* c : r->entities(GK_COEDGE)) EXPECT_EQ(static_cast<COEDGE*>(c)->next()->previous(), c);
    // a second save of the restored body gives the same enumeration again
    ENTITY_LIST again;
    again.add(r);
    std::vector<uint8_t> bytes2;
    ASSERT_TRUE(api_save_entity_list(bytes2, again).ok());
    ENTITY_LIST in2;
    ASSERT_TRUE(api_restore_entity_list(bytes2.data(), bytes2.size(), in2).ok());
    auto* r2 = static_cast<BODY*>(in2[0]);
    for (size_t j = 0; j < b->entities(GK_FACE).size(); ++j)
        EXPECT_EQ(static_cast<REC_ATTRIB*>(find_attrib(r2->entities(GK_FACE)[j], REC_ATTRIB_TYPE))->tag(), (int)j + 1);
    for (BODY* x : {b, r, r2}) api_del_entity(x);
}

TEST(GkrSave, DamagedStreamsFailCleanly) {
    BODY* b = holed_block();
    new REC_ATTRIB(b->entities(GK_FACE)[0], 1);
    ENTITY_LIST out;
    out.add(b);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(api_save_entity_list(bytes, out).ok());
    ENTITY_LIST in;
    // truncations at many places, a bad magic, flipped bytes: an error, never a crash
    for (size_t cut : {size_t(0), size_t(7), size_t(20), bytes.size() / 3, bytes.size() / 2, bytes.size() - 1})
        EXPECT_EQ(api_restore_entity_list(bytes.data(), cut, in).error_number(), GKR_RESTORE_FAILED) << cut;
    for (size_t pos = 8; pos < bytes.size(); pos += bytes.size() / 97 + 1) {
        std::vector<uint8_t> bad = bytes;
        bad[pos] ^= 0x5a;
        outcome r = api_restore_entity_list(bad.data(), bad.size(), in);
        if (r.ok()) {
            for (ENTITY* e = in.first(); e; e = in.next()) api_del_entity(e);
        } else {
            EXPECT_EQ(r.error_number(), GKR_RESTORE_FAILED);
        }
    }
    EXPECT_EQ(api_restore_entity_list(nullptr, 0, in).error_number(), GKR_RESTORE_FAILED);
    api_del_entity(b);
}
