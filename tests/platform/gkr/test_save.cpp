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

namespace {
// A client attribute carrying recorded bulletins, saved with the body (as a part's
// history is): the bulletins refer to backups and deleted entities by pointer.
int HIST_ATTRIB_TYPE = -1;
restore_list HIST_ATTRIB_subclasses;
class HIST_ATTRIB : public ATTRIB {
public:
    HIST_ATTRIB() = default;
    explicit HIST_ATTRIB(ENTITY* owner) : ATTRIB(owner) {}
    int identity(int level = 0) const override {
        if (level == 0 || level == 2) return HIST_ATTRIB_TYPE;
        if (level < 0) return ATTRIB::identity(level + 1);
        return level > 2 ? -1 : ATTRIB::identity(level);
    }
    void save(ENTITY_LIST& list) const override {
        save_begin(0);
        write_id_level("hist_attrib", 2);
        ATTRIB::save_common(list);
        write_int(board ? board->count() : 0);
        if (board)
            for (BULLETIN* b = board->start_b(); b; b = b->next()) b->save(list);
        save_end(list);
    }
    void restore() {
        ATTRIB::restore_common();
        int n = read_int();
        if (n > 0) board = new BULLETIN_BOARD;
        BULLETIN* prev = nullptr;
        for (int i = 0; i < n && !restore_failed(); ++i) board->add(prev = BULLETIN::restore(prev));
    }
    void fix_pointers(ENTITY* array[], SCAN_TYPE scan) override {
        ATTRIB::fix_common(array, scan);
        if (board)
            for (BULLETIN* b = board->start_b(); b; b = b->next()) b->fix_pointers(array);
    }
    BULLETIN_BOARD* board = nullptr;
};
ENTITY* restore_hist() {
    auto* a = new HIST_ATTRIB;
    a->restore();
    return a;
}
restore_def hist_def(ATTRIB_subclasses, "hist_attrib", &HIST_ATTRIB_TYPE, restore_hist, HIST_ATTRIB_subclasses);
double vol(BODY* b) {
    mass_props m;
    api_body_mass_pr(b, m);
    return m.volume;
}
}  // namespace

TEST(GkrSave, SavedHistoryRollsTheRestoredBodyBackAndForward) {
    clear_current_delta_state();
    BODY* b = nullptr;
    api_make_cuboid(10, 10, 10, b);
    auto* h = new HIST_ATTRIB(b);
    new REC_ATTRIB(b->entities(GK_FACE)[0], 8);
    clear_current_delta_state();
    BODY* hole = nullptr;
    api_make_cuboid(1, 1, 20, hole);
    clear_current_delta_state();  // the tool's creation stays out of the recorded step
    ASSERT_TRUE(api_subtract(hole, b).ok());
    // the cut's board becomes the recorded step
    BULLETIN_BOARD* step = current_bb();
    ASSERT_NE(step, nullptr);
    get_default_stream()->current_delta_state()->remove(step);
    h->board = step;
    EXPECT_NEAR(vol(b), 990, 1e-9);

    ENTITY_LIST out;
    out.add(b);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(api_save_entity_list(bytes, out).ok());
    ENTITY_LIST in;
    ASSERT_TRUE(api_restore_entity_list(bytes.data(), bytes.size(), in).ok());
    auto* r = static_cast<BODY*>(in[0]);
    auto* rh = static_cast<HIST_ATTRIB*>(find_attrib(r, HIST_ATTRIB_TYPE));
    ASSERT_NE(rh, nullptr);
    ASSERT_NE(rh->board, nullptr);
    EXPECT_EQ(rh->board->count(), step->count());
    EXPECT_NEAR(vol(r), 990, 1e-9);
    EXPECT_EQ(r->entities(GK_FACE).size(), 10u);
    FACE* tagged = static_cast<FACE*>(r->entities(GK_FACE)[0]);
    ASSERT_NE(find_attrib(tagged, REC_ATTRIB_TYPE), nullptr);

    rh->board->roll();  // back to the uncut block
    EXPECT_NEAR(vol(r), 1000, 1e-9);
    EXPECT_EQ(r->entities(GK_FACE).size(), 6u);
    EXPECT_EQ(find_attrib(r, HIST_ATTRIB_TYPE), rh);
    rh->board->roll();  // and forward again
    EXPECT_NEAR(vol(r), 990, 1e-9);
    EXPECT_EQ(r->entities(GK_FACE).size(), 10u);
    EXPECT_EQ(static_cast<REC_ATTRIB*>(find_attrib(tagged, REC_ATTRIB_TYPE))->tag(), 8);

    // the original rolls the same way
    step->roll();
    EXPECT_NEAR(vol(b), 1000, 1e-9);
    step->roll();
    EXPECT_NEAR(vol(b), 990, 1e-9);
    delete step;
    h->board = nullptr;
    delete rh->board;
    rh->board = nullptr;
    api_del_entity(b);
    api_del_entity(r);
}

namespace {
// A subclass known only while its registration lives.
int TEMP_ATTRIB_TYPE = -1;
restore_list TEMP_subclasses;
class TEMP_ATTRIB : public REC_ATTRIB {
public:
    TEMP_ATTRIB(ENTITY* owner) : REC_ATTRIB(owner, 42) {}
    int identity(int level = 0) const override {
        if (level == 0 || level == 3) return TEMP_ATTRIB_TYPE;
        if (level < 0) return REC_ATTRIB::identity(level + 1);
        return level > 3 ? -1 : REC_ATTRIB::identity(level);
    }
    void save(ENTITY_LIST& list) const override {
        save_begin(0);
        write_id_level("temp_attrib", 3);
        REC_ATTRIB::save_common(list);
        write_string("data the parent does not know");
        write_real(2.5);
        save_end(list);
    }
};
ENTITY* restore_temp() { return nullptr; }
}  // namespace

TEST(GkrSave, UnknownSubclassRestoresAsItsParent) {
    BODY* b = nullptr;
    api_make_cuboid(1, 1, 1, b);
    std::vector<uint8_t> bytes;
    {
        restore_def temp(REC_ATTRIB_subclasses, "temp_attrib", &TEMP_ATTRIB_TYPE, restore_temp, TEMP_subclasses);
        new TEMP_ATTRIB(b->entities(GK_FACE)[1]);
        ENTITY_LIST l;
        l.add(b);
        ASSERT_TRUE(api_save_entity_list(bytes, l).ok());
    }
    ENTITY_LIST in;
    ASSERT_TRUE(api_restore_entity_list(bytes.data(), bytes.size(), in).ok());
    auto* r = static_cast<BODY*>(in[0]);
    ATTRIB* a = find_attrib(r->entities(GK_FACE)[1], REC_ATTRIB_TYPE);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->identity(), REC_ATTRIB_TYPE);
    EXPECT_EQ(static_cast<REC_ATTRIB*>(a)->tag(), 42);
    api_del_entity(b);
    api_del_entity(r);
}
