// Save and restore of bodies with attributes: order, data and damaged input.
#include <gtest/gtest.h>

#include <gkr/api.h>
#include <gkr/savres.h>

#include "test_attribs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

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

namespace {
// The same stream in the first form, which carries no sum: only the reader's own checks
// stand between damage and the restored body.
std::vector<uint8_t> unsummed(std::vector<uint8_t> bytes) {
    bytes[7] = '1';
    bytes.resize(bytes.size() - 8);
    return bytes;
}
// Everything a client sees of a restored holed block: entity counts, volume, box, the
// vertices' points, transform, the face attribute.
std::string fingerprint(BODY* b) {
    std::string f;
    for (int k = 0; k < GK_COUNT; ++k) f += std::to_string(b->entities((gkr_kind)k).size()) + " ";
    mass_props m;
    f += api_body_mass_pr(b, m).ok() ? std::to_string(m.volume) : "no volume";
    box bx = get_body_box(b);
    for (int i = 0; i < 3; ++i) f += " " + std::to_string(bx.low().coordinate(i)) + " " + std::to_string(bx.high().coordinate(i));
    for (ENTITY* p : b->entities(GK_POINT))
        for (int i = 0; i < 3; ++i) f += " " + std::to_string(static_cast<APOINT*>(p)->coords().coordinate(i));
    if (b->transform()) f += " t" + std::to_string(b->transform()->translation().y());
    ATTRIB* a = b->entities(GK_FACE).empty() ? nullptr : find_attrib(b->entities(GK_FACE)[0], REC_ATTRIB_TYPE);
    f += a ? " tag" + std::to_string(static_cast<REC_ATTRIB*>(a)->tag()) : " no tag";
    return f;
}
void del_all(ENTITY_LIST& l) {
    for (ENTITY* e = l.first(); e; e = l.next()) api_del_entity(e);
    l.clear();
}
// Replaces the index-th run of the 8 bytes of `from` with those of `to`: where it was,
// or 0 when there is none.
size_t replace_real(std::vector<uint8_t>& bytes, double from, double to, int index) {
    uint8_t f[8], t[8];
    std::memcpy(f, &from, 8);
    std::memcpy(t, &to, 8);
    for (size_t i = 0; i + 8 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], f, 8) == 0 && index-- == 0) {
            std::memcpy(&bytes[i], t, 8);
            return i;
        }
    return 0;
}
}  // namespace

TEST(GkrSave, DamagedStreamsFailCleanly) {
    BODY* b = holed_block();
    new REC_ATTRIB(b->entities(GK_FACE)[0], 1);
    ENTITY_LIST out;
    out.add(b);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(api_save_entity_list(bytes, out).ok());
    const std::string original = fingerprint(b);
    ENTITY_LIST in;
    ASSERT_TRUE(api_restore_entity_list(bytes.data(), bytes.size(), in).ok());
    ASSERT_EQ(fingerprint(static_cast<BODY*>(in[0])), original);
    del_all(in);
    // truncations at many places, a bad magic, a null stream
    for (size_t cut : {size_t(0), size_t(7), size_t(20), bytes.size() / 3, bytes.size() / 2, bytes.size() - 1})
        EXPECT_EQ(api_restore_entity_list(bytes.data(), cut, in).error_number(), GKR_RESTORE_FAILED) << cut;
    EXPECT_EQ(api_restore_entity_list(nullptr, 0, in).error_number(), GKR_RESTORE_FAILED);
    // 200 changed bytes spread over records, shape data and sum: every one is refused
    const uint8_t masks[] = {0x01, 0x80, 0x5a, 0xff};
    const size_t step = (bytes.size() - 8) / 200;
    for (int i = 0; i < 200; ++i) {
        std::vector<uint8_t> bad = bytes;
        size_t pos = 8 + i * step + i % 7;
        bad[pos] ^= masks[i % 4];
        outcome r = api_restore_entity_list(bad.data(), bad.size(), in);
        EXPECT_EQ(r.error_number(), GKR_RESTORE_FAILED) << "byte " << pos << " of " << bytes.size();
        if (r.ok()) del_all(in);
        EXPECT_EQ(in.iteration_count(), 0);
    }
    // the same changes in a stream without a sum: refused, or a body that is valid and
    // answers every query
    std::vector<uint8_t> plain = unsummed(bytes);
    ASSERT_TRUE(api_restore_entity_list(plain.data(), plain.size(), in).ok());
    EXPECT_EQ(fingerprint(static_cast<BODY*>(in[0])), original);
    del_all(in);
    for (int i = 0; i < 200; ++i) {
        std::vector<uint8_t> bad = plain;
        size_t pos = 8 + i * ((plain.size() - 8) / 200) + i % 7;
        bad[pos] ^= masks[i % 4];
        outcome r = api_restore_entity_list(bad.data(), bad.size(), in);
        if (!r.ok()) {
            EXPECT_EQ(r.error_number(), GKR_RESTORE_FAILED);
            continue;
        }
        for (ENTITY* e = in.first(); e; e = in.next()) {
            auto* rb = dynamic_cast<BODY*>(e);
            if (!rb) continue;
            EXPECT_TRUE(api_check_entity(rb).ok()) << "byte " << pos;
            for (int k = 0; k < GK_COUNT; ++k)
                for (ENTITY* x : rb->entities((gkr_kind)k))
                    EXPECT_TRUE(!x->is_deleted() && !x->is_backup()) << "byte " << pos;  // owned by the body
            mass_props m;
            EXPECT_TRUE(api_body_mass_pr(rb, m).ok() && std::isfinite(m.volume)) << "byte " << pos;
            std::vector<ray_hit> hits;
            EXPECT_TRUE(api_ray_test_body(position(-20, 0, 0), unit_vector(1, 0, 0), 0, 0, rb, hits).ok());
            box bx = get_body_box(rb);
            EXPECT_TRUE(std::isfinite(bx.low().x()) && std::isfinite(bx.high().z())) << "byte " << pos;
        }
        del_all(in);
    }
    api_del_entity(b);
}

// Numbers that read well but that no body can hold: a NaN in the engine's shape data, a
// body transform that is not finite or not rigid.
TEST(GkrSave, RestoreRefusesNumbersNoBodyCanHold) {
    BODY* b = holed_block();
    ENTITY_LIST out;
    out.add(b);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(api_save_entity_list(bytes, out).ok());
    std::vector<uint8_t> plain = unsummed(bytes);
    const std::string original = fingerprint(b);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ENTITY_LIST in;
    // the engine's shape data ends the stream, after its shape count and byte count
    size_t shapes_at = 0;
    for (size_t i = 8; i + 8 <= plain.size() && !shapes_at; ++i) {
        uint32_t n = 0;
        std::memcpy(&n, &plain[i + 4], 4);
        if (i + 8 + n == plain.size()) shapes_at = i + 8;
    }
    ASSERT_GT(shapes_at, 8u);
    // the block's corners (5), the hole's radius (2) and the tolerances (1e-7) in the shape
    // data, and the corners in the records of the body's points
    int places[2] = {0, 0};
    for (double v : {5.0, -5.0, 2.0, 1e-7})
        for (int i = 0;; ++i) {
            std::vector<uint8_t> bad = plain;
            size_t at = replace_real(bad, v, nan, i);
            if (!at) break;
            ++places[at >= shapes_at];
            // refused, or read as the same body (the engine drops a tolerance it cannot use)
            outcome r = api_restore_entity_list(bad.data(), bad.size(), in);
            if (r.ok()) EXPECT_EQ(fingerprint(static_cast<BODY*>(in[0])), original) << v << " #" << i << " at " << at;
            else EXPECT_EQ(r.error_number(), GKR_RESTORE_FAILED);
            del_all(in);
        }
    EXPECT_GT(places[0], 10);
    EXPECT_GT(places[1], 10);
    // the body transform: translation (1, 2, 3) and the identity rows
    struct Case {
        const char* name;
        double from, to;
        int index;
    };
    const Case cases[] = {
        {"NaN translation", 2.0, nan, 0},
        {"infinite translation", 3.0, std::numeric_limits<double>::infinity(), 0},
        {"scaling row", 1.0, 2.0, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = plain;
        ASSERT_TRUE(replace_real(bad, c.from, c.to, c.index)) << c.name;
        EXPECT_EQ(api_restore_entity_list(bad.data(), bad.size(), in).error_number(), GKR_RESTORE_FAILED) << c.name;
        del_all(in);
    }
    api_del_entity(b);
}

// A coedge, surface or curve that names another body than the one listing it: the
// other body would be read along and belong to no one.
TEST(GkrSave, RestoreRefusesEntitiesNamingAnotherBody) {
    BODY* a = holed_block();
    BODY* b = holed_block();
    ENTITY_LIST out, in;
    out.add(a);
    out.add(b);  // the second body: pointer 1
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(api_save_entity_list(bytes, out).ok());
    const std::vector<uint8_t> plain = unsummed(bytes);
    ASSERT_TRUE(api_restore_entity_list(plain.data(), plain.size(), in).ok());
    ASSERT_EQ(in.iteration_count(), 2);
    del_all(in);
    for (const std::string kind : {"coedge", "surface", "curve"}) {
        // The first record of the kind: its flags, attribute and body pointer (0: a).
        const uint8_t flags_ptr[] = {'i', 0, 0, 0, 0, 'p', 0xff, 0xff, 0xff, 0xff, 'p', 0, 0, 0, 0};
        auto at = std::search(plain.begin(), plain.end(), kind.begin(), kind.end());
        ASSERT_NE(at, plain.end()) << kind;
        at = std::search(at, plain.end(), std::begin(flags_ptr), std::end(flags_ptr));
        ASSERT_NE(at, plain.end()) << kind;
        std::vector<uint8_t> bad = plain;
        bad[(at - plain.begin()) + 11] = 1;
        EXPECT_EQ(api_restore_entity_list(bad.data(), bad.size(), in).error_number(), GKR_RESTORE_FAILED) << kind;
        del_all(in);
    }
    api_del_entity(a);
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
// Saves b and restores it into r; answers the restored history, null when it has none.
HIST_ATTRIB* save_and_restore(BODY* b, BODY*& r) {
    ENTITY_LIST out, in;
    out.add(b);
    std::vector<uint8_t> bytes;
    r = nullptr;
    if (!api_save_entity_list(bytes, out).ok() || !api_restore_entity_list(bytes.data(), bytes.size(), in).ok() ||
        in.count() == 0)
        return nullptr;
    r = static_cast<BODY*>(in[0]);
    auto* rh = static_cast<HIST_ATTRIB*>(find_attrib(r, HIST_ATTRIB_TYPE));
    return rh && rh->board ? rh : nullptr;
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

    BODY* r = nullptr;
    HIST_ATTRIB* rh = save_and_restore(b, r);
    ASSERT_NE(rh, nullptr);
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
    clear_current_delta_state();
    delete rh->board;
    rh->board = nullptr;
    api_del_entity(b);
    api_del_entity(r);
}

// The restored history alone owns its backups and deleted entities: dropping it and
// clearing the restore's own board may happen in either order.
TEST(GkrSave, RestoredHistoryAndTheRestoreBoardDropInEitherOrder) {
    for (bool history_first : {true, false}) {
        SCOPED_TRACE(history_first ? "history first" : "delta state first");
        clear_current_delta_state();
        BODY* b = nullptr;
        api_make_cuboid(10, 10, 10, b);
        auto* h = new HIST_ATTRIB(b);
        new REC_ATTRIB(b->entities(GK_FACE)[0], 3);
        BODY* hole = nullptr;
        api_make_cuboid(1, 1, 20, hole);
        clear_current_delta_state();
        ASSERT_TRUE(api_subtract(hole, b).ok());
        BULLETIN_BOARD* step = current_bb();
        get_default_stream()->current_delta_state()->remove(step);
        h->board = step;
        BODY* r = nullptr;
        HIST_ATTRIB* rh = save_and_restore(b, r);
        delete step;
        h->board = nullptr;
        ASSERT_NE(rh, nullptr);
        int backups = 0, deleted = 0;
        for (BULLETIN* x = rh->board->start_b(); x; x = x->next()) {
            backups += x->type() == CHANGE_BULLETIN;
            deleted += x->type() == DELETE_BULLETIN;
        }
        ASSERT_GT(backups, 0);
        ASSERT_GT(deleted, 0);
        if (history_first) {
            delete rh->board;
            rh->board = nullptr;
            clear_current_delta_state();
        } else {
            clear_current_delta_state();
            delete rh->board;
            rh->board = nullptr;
        }
        EXPECT_NEAR(vol(r), 990, 1e-9);
        api_del_entity(b);
        api_del_entity(r);
        clear_current_delta_state();
    }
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

#include <gkr/kernel_file.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

TEST(GkrKernelFile, OpensOnlyRegularFilesAndNewOnesForWriting) {
    char pattern[] = "/tmp/gkr-file-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern, file = dir + "/dump.txt", fifo = dir + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    FILE* fp = acis_fopen(file.c_str(), "w+");  // a new file
    ASSERT_NE(fp, nullptr);
    std::fputs("x", fp);
    EXPECT_EQ(acis_fclose(fp), 0);
    fp = acis_fopen(file.c_str(), "r");  // a regular one, read
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(std::fgetc(fp), 'x');
    EXPECT_EQ(acis_fclose(fp), 0);
    struct Case {
        const char* name;
        std::string path;
        const char* mode;
    };
    // A pipe would block the reader, a folder or a missing file cannot be read.
    for (const Case& c : {Case{"pipe read", fifo, "r"}, Case{"pipe written", fifo, "w"},
                          Case{"folder", dir, "w+"}, Case{"missing read", dir + "/none", "r"},
                          Case{"empty name", "", "w"}, Case{"no mode", file, ""}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(acis_fopen(c.path.c_str(), c.mode), nullptr);
    }
    EXPECT_EQ(acis_fopen(nullptr, "r"), nullptr);
    EXPECT_EQ(acis_fclose(nullptr), 0);
    std::filesystem::remove_all(dir);
}
