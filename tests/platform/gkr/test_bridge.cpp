// Kernel bridge: callbacks around save and restore, progress polling, delta clearing.
#include <gtest/gtest.h>

#include <gkr/api.h>
#include <gkr/savres.h>
#include <gkrbridge/gkrbridge.h>

namespace {
int g_saved = 0, g_restored = 0, g_polled = 0;
int on_save(ENTITY* e) { return g_saved += e->identity(1) == BODY_TYPE; }
int on_restore(ENTITY* e) {
    // strips the body's attributes, as a modeller does for foreign bodies
    lose_attribs(e);
    return ++g_restored;
}
int poll() { return ++g_polled, 0; }
}  // namespace

TEST(GkrBridge, SaveAndRestoreCallbacksRunOnTopLevelEntities) {
    BODY* b = nullptr;
    api_make_cuboid(1, 1, 1, b);
    new ATTRIB_TAG(b);
    ASSERT_TRUE(api_register_save_callback(on_save).ok());
    ASSERT_TRUE(api_register_save_callback(on_save).ok());  // once only
    ASSERT_TRUE(api_register_restore_callback(on_restore).ok());
    ENTITY_LIST l;
    l.add(b);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(api_save_entity_list(bytes, l).ok());
    EXPECT_EQ(g_saved, 1);
    ENTITY_LIST in;
    ASSERT_TRUE(api_restore_entity_list(bytes.data(), bytes.size(), in).ok());
    EXPECT_EQ(g_restored, 1);
    EXPECT_EQ(in[0]->attrib(), nullptr);
    EXPECT_TRUE(api_remove_save_callback(on_save).ok());
    EXPECT_FALSE(api_remove_save_callback(on_save).ok());
    EXPECT_TRUE(api_remove_restore_callback(on_restore).ok());
    api_save_entity_list(bytes, l);
    EXPECT_EQ(g_saved, 1);
    api_del_entity(b);
    api_del_entity(in[0]);
}

TEST(GkrBridge, ProgressPollIsCalledDuringBooleansAndDeltaClears) {
    ASSERT_TRUE(api_register_progress_polling_callback(poll).ok());
    BODY *a = nullptr, *t = nullptr;
    api_make_cuboid(4, 4, 4, a);
    api_make_sphere(2.5, t);
    ASSERT_TRUE(api_subtract(t, a).ok());
    EXPECT_GT(g_polled, 0);
    EXPECT_TRUE(api_remove_progress_polling_callback(poll).ok());
    EXPECT_FALSE(api_remove_progress_polling_callback(poll).ok());
    EXPECT_NE(current_bb(), nullptr);
    TsFw_clear_current_ds();
    EXPECT_EQ(current_bb(), nullptr);
    api_del_entity(a);
}

#include <gkrbridge/modeler_color.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbKernelHooks.h>
#include <tsdb/entities/TsCmColor.h>

TEST(GkrBridge, HostHooksFileBodiesAndKeepModelerColours) {
    BODY* b = nullptr;
    api_make_cuboid(10, 10, 10, b);
    ASSERT_TRUE(tsdbModelerSetColor(b, TsCmColor(3), true));
    TsCmColor c;
    ASSERT_TRUE(tsdbModelerGetColor(b->entities(GK_FACE)[2], c));
    EXPECT_EQ(c.colorIndex(), 3);
    // a split face keeps its colour on both pieces; the slot's own faces have none
    BODY* slot = nullptr;
    api_make_cuboid(2, 20, 2, slot);
    api_apply_transf(slot, translate_transf(vector(0, 0, 5)));
    ASSERT_TRUE(api_subtract(slot, b).ok());
    int coloured = 0;
    for (ENTITY* f : b->entities(GK_FACE)) coloured += tsdbModelerHasColor(f);
    EXPECT_EQ(b->entities(GK_FACE).size(), 10u);
    EXPECT_EQ(coloured, 7);

    TsDbDwgFiler filer;
    ASSERT_EQ(tsdbAcisSaveEntityToDwgFiler(&filer, b), Tsrn::eOk);
    filer.seek(0);
    ENTITY* back = nullptr;
    ASSERT_EQ(tsdbAcisRestoreEntityFromDwgFiler(&filer, back), Tsrn::eOk);
    auto* r = dynamic_cast<BODY*>(back);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->entities(GK_FACE).size(), b->entities(GK_FACE).size());
    ASSERT_TRUE(tsdbModelerGetColor(r->entities(GK_FACE)[0], c));
    EXPECT_EQ(c.colorIndex(), 3);
    EXPECT_TRUE(tsdbModelerRemoveColor(r));
    EXPECT_FALSE(tsdbModelerHasColor(r));
    EXPECT_FALSE(tsdbModelerRemoveColor(r));

    // a damaged record is an error, not a crash
    TsDbDwgFiler bad;
    std::vector<std::uint8_t> junk(64, 0x41);
    bad.writeBinaryChunk(junk.data(), (std::uint32_t)junk.size());
    bad.seek(0);
    ENTITY* none = nullptr;
    EXPECT_NE(tsdbAcisRestoreEntityFromDwgFiler(&bad, none), Tsrn::eOk);
    EXPECT_EQ(none, nullptr);

    EXPECT_EQ(tsdbAcisDeleteModelerBulletins(), Tsrn::eOk);
    EXPECT_EQ(current_bb(), nullptr);
    api_del_entity(b);
    api_del_entity(r);
}
