// Kernel bridge: callbacks around save and restore, progress polling, delta clearing.
#include <gtest/gtest.h>

#include <gkr/api.h>
#include <gkr/savres.h>
#include <gkrbridge/gkrbridge.h>
#include "support/TempDir.h"

namespace {
// The callbacks carry no context argument, so they count in globals. These are not reset between
// tests; the exact counts hold because one test alone registers the save and restore callbacks.
int g_saved = 0, g_restored = 0, g_polled = 0;
// Adds 1 for a body and 0 for any other entity, and returns the running total.
int on_save(ENTITY* e) { return g_saved += e->identity(1) == BODY_TYPE; }
int on_restore(ENTITY* e) {
    // strips the body's attributes, as a modeller does for foreign bodies
    lose_attribs(e);
    return ++g_restored;
}
// The comma expression counts the call and returns 0, with which the polled boolean runs to its
// end.
int poll() { return ++g_polled, 0; }
}  // namespace

TEST(GkrBridge, SaveAndRestoreCallbacksRunOnTopLevelEntities) {
    BODY* b = nullptr;
    api_make_cuboid(1, 1, 1, b);
    // The attribute gives on_restore something to strip: a null attrib() on the restored body
    // shows that the callback ran before the restore returned.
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
    // Although the callback was registered twice, one removal takes it out and the next finds
    // nothing. The save that follows must therefore leave g_saved at 1.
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
    // The sphere's radius of 2.5 exceeds the cube's half width of 2 but not the 2.83 to its edge
    // midpoints, so it breaks through each of the six faces and leaves the edges whole. That gives
    // the boolean real intersections to work on while it polls.
    api_make_sphere(2.5, t);
    ASSERT_TRUE(api_subtract(t, a).ok());
    EXPECT_GT(g_polled, 0);
    EXPECT_TRUE(api_remove_progress_polling_callback(poll).ok());
    EXPECT_FALSE(api_remove_progress_polling_callback(poll).ok());
    // Checked first, since the null after the clearing would prove nothing if no board had been
    // there.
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
    // The colour was set on the body, yet it is asked of a face: faces answer with it too.
    ASSERT_TRUE(tsdbModelerGetColor(b->entities(GK_FACE)[2], c));
    EXPECT_EQ(c.colorIndex(), 3);
    // a split face keeps its colour on both pieces; the slot's own faces have none
    BODY* slot = nullptr;
    api_make_cuboid(2, 20, 2, slot);
    // The slot now spans z 4..6 against the cube's top at 5 and runs past both ends in y, so it
    // cuts an open groove 1 deep.
    api_apply_transf(slot, translate_transf(vector(0, 0, 5)));
    ASSERT_TRUE(api_subtract(slot, b).ok());
    int coloured = 0;
    for (ENTITY* f : b->entities(GK_FACE)) coloured += tsdbModelerHasColor(f);
    // The groove splits the top in two and adds a floor and two walls: 6 + 1 + 3 = 10 faces. The
    // six old faces and the extra piece of the top make the 7 coloured ones.
    EXPECT_EQ(b->entities(GK_FACE).size(), 10u);
    EXPECT_EQ(coloured, 7);

    TsDbDwgFiler filer;
    ASSERT_EQ(tsdbAcisSaveEntityToDwgFiler(&filer, b), Tsrn::eOk);
    // Reading starts at the filer's position, which writing has left behind the record.
    filer.seek(0);
    ENTITY* back = nullptr;
    ASSERT_EQ(tsdbAcisRestoreEntityFromDwgFiler(&filer, back), Tsrn::eOk);
    auto* r = dynamic_cast<BODY*>(back);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->entities(GK_FACE).size(), b->entities(GK_FACE).size());
    ASSERT_TRUE(tsdbModelerGetColor(r->entities(GK_FACE)[0], c));
    EXPECT_EQ(c.colorIndex(), 3);
    // The result tells whether there was a colour to remove, so the second call below answers
    // false.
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
    // A failed restore must leave no entity behind in the caller's pointer.
    EXPECT_EQ(none, nullptr);

    EXPECT_EQ(tsdbAcisDeleteModelerBulletins(), Tsrn::eOk);
    EXPECT_EQ(current_bb(), nullptr);
    api_del_entity(b);
    api_del_entity(r);
}

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsdb/entities/TsDbExtents.h>
#include <tsdb/entities/TsGiRecordingDraw.h>
#include <tsge/TsGePlane.h>

#include <cmath>
#include <filesystem>

namespace {
// Compares the extents axis by axis, 0 to 2 for x, y, z. A failed getGeomExtents ends this helper
// only, not the test.
void expect_extents(const TsDbEntity* e, const TsGePoint3d& lo, const TsGePoint3d& hi) {
    TsDbExtents ext;
    ASSERT_EQ(e->getGeomExtents(ext), Tsrn::eOk);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(ext.minPoint()[i], lo[i], 1e-6) << "min " << i;
        EXPECT_NEAR(ext.maxPoint()[i], hi[i], 1e-6) << "max " << i;
    }
}
}  // namespace

TEST(GkrBridge, HostSolidTransformsDrawsAndKeepsItsKernelBodyThroughSaveAndReopen) {
    const std::string path = fwtest::tempPath("solid.dwg");
    // The bounds after the turn and the move: the 10 x 20 x 30 cuboid becomes 20 x 10 x 30 about
    // the origin, then x -10..10 shifts by 100 to 90..110. The same bounds must come back from the
    // reopened file.
    const TsGePoint3d lo(90, -5, -15), hi(110, 5, 15);
    {
        // The scope ends this database before the file is read, so the checks after it rest on
        // what was saved.
        TsDbDatabase db;
        BODY* block = nullptr;
        ASSERT_TRUE(api_make_cuboid(10, 20, 30, block).ok());
        auto* solid = new TsDb3dSolid;
        // The solid holds the body from here on; the test still reads it through block below but
        // does not delete it.
        ASSERT_EQ(solid->setBody(block), Tsrn::eOk);
        expect_extents(solid, TsGePoint3d(-5, -10, -15), TsGePoint3d(5, 10, 15));

        // a quarter turn about z, then a move along x
        const TsGeMatrix3d turn = TsGeMatrix3d::rotation(M_PI / 2, TsGeVector3d(0, 0, 1), TsGePoint3d());
        // The right-hand factor acts first. In the other order the turn would swing the move along
        // x round to y.
        ASSERT_EQ(solid->transformBy(TsGeMatrix3d::translation({100, 0, 0}) * turn), Tsrn::eOk);
        expect_extents(solid, lo, hi);
        // uneven scaling has no kernel transform: refused, the body stays where it was
        TsGeMatrix3d stretch;
        // Doubles x alone, with y and z left at 1.
        stretch.entry[0][0] = 2;
        EXPECT_EQ(solid->transformBy(stretch), Tsrn::eNotApplicable);
        expect_extents(solid, lo, hi);

        // the wireframe: one polyline per edge, marked with the edge's number
        TsGiRecordingDraw draw;
        ASSERT_TRUE(draw.drawEntity(solid));
        ASSERT_EQ(draw.primitives().size(), 12u);
        for (std::size_t i = 0; i < 12; ++i) {
            const TsGiPrimitive& p = draw.primitives()[i];
            EXPECT_EQ(p.kind, TsGiPrimitive::kPolyline);
            // Markers count from 1, as the i + 1 shows, while primitives and entity lists count
            // from 0.
            EXPECT_EQ(p.marker, std::intptr_t(i + 1));
            ASSERT_EQ(p.points.size(), 2u);
            for (const TsGePoint3d& q : p.points)
                for (int c = 0; c < 3; ++c) {
                    // The slack of 1e-9 lets points lie on the bounds themselves, where a block's
                    // edges run.
                    EXPECT_GT(q[c], lo[c] - 1e-9);
                    EXPECT_LT(q[c], hi[c] + 1e-9);
                }
        }
        // Ties the drawing order to the kernel's: primitive 0 has the length of the body's first
        // edge.
        EXPECT_NEAR((draw.primitives()[0].points[1] - draw.primitives()[0].points[0]).length(),
                    static_cast<EDGE*>(block->entities(GK_EDGE)[0])->length(), 1e-9);

        // The solid gets its object id on being appended. Only the block table record is closed
        // here; the solid stays open for the picks below.
        const TsDbObjectId id = [&] {
            TsDbBlockTableRecord* ms = nullptr;
            EXPECT_EQ(tsdbOpenObject(ms, db.modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
            TsDbObjectId newId;
            EXPECT_EQ(ms->appendTsDbEntity(newId, solid), Tsrn::eOk);
            ms->close();
            return newId;
        }();
        // a picked edge gives its two faces, itself, or its two vertices
        struct Case {
            TsDb::SubentType type;
            int paths;
        } cases[] = {{TsDb::kFaceSubentType, 2}, {TsDb::kEdgeSubentType, 1}, {TsDb::kVertexSubentType, 2}};
        for (const Case& c : cases) {
            int n = 0;
            TsDbFullSubentPath* paths = nullptr;
            // Marker 5 stands for one of the twelve edges; the type asked for decides whether its
            // faces, the edge or its vertices come back.
            ASSERT_EQ(solid->getSubentPathsAtGsMarker(c.type, 5, TsGePoint3d(), TsGeMatrix3d(), n, paths), Tsrn::eOk);
            ASSERT_EQ(n, c.paths);
            for (int k = 0; k < n; ++k) {
                EXPECT_EQ(paths[k].objectIds(), std::vector<TsDbObjectId>{id});
                EXPECT_EQ(paths[k].subentId().type(), c.type);
                EXPECT_GT(paths[k].subentId().index(), 0);
            }
            // The array of paths is the caller's to free, once per successful call.
            delete[] paths;
        }
        int n = 0;
        TsDbFullSubentPath* paths = nullptr;
        // Marker 13 is one past the last of the twelve edges.
        EXPECT_EQ(solid->getSubentPathsAtGsMarker(TsDb::kEdgeSubentType, 13, TsGePoint3d(), TsGeMatrix3d(), n, paths),
                  Tsrn::eInvalidInput);
        // The solid is closed before the save, having been open since it was made.
        solid->close();
        ASSERT_EQ(db.saveAs(path.c_str()), Tsrn::eOk);
    }
    TsDbDatabase db(false);
    ASSERT_EQ(db.readDwgFile(path.c_str()), Tsrn::eOk);
    TsDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(tsdbOpenObject(ms, db.modelSpaceId(), TsDb::kForRead), Tsrn::eOk);
    ASSERT_EQ(ms->entityIds().size(), 1u);
    const TsDbObjectId id = ms->entityIds().front();
    ms->close();
    TsDb3dSolid* solid = nullptr;
    ASSERT_EQ(tsdbOpenObject(solid, id, TsDb::kForWrite), Tsrn::eOk);
    auto* body = dynamic_cast<BODY*>(solid->body());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->entities(GK_FACE).size(), 6u);
    expect_extents(solid, lo, hi);
    TsGiRecordingDraw draw;
    ASSERT_TRUE(draw.drawEntity(solid));
    EXPECT_EQ(draw.primitives().size(), 12u);
    // The restored body still takes transforms: moving up by 15 turns z -15..15 into 0..30.
    ASSERT_EQ(solid->transformBy(TsGeMatrix3d::translation({0, 0, 15})), Tsrn::eOk);
    expect_extents(solid, TsGePoint3d(90, -5, 0), TsGePoint3d(110, 5, 30));
    solid->close();
    std::filesystem::remove(path);
}

TEST(GkrBridge, HostSolidDrawsCurvedEdgesAsChordsOnTheCurve) {
    BODY* cylinder = nullptr;
    // The frustum with equal radii is a cylinder that stands on z = 0, unlike the centred cuboid.
    // Doubled, it spans z 0..20, and the move by 3 gives 3..23.
    ASSERT_TRUE(api_make_frustum(10, 5, 5, 5, cylinder).ok());
    TsDb3dSolid solid;
    solid.setBody(cylinder);
    // doubled about the origin, then moved: radius 10 about (1, 2)
    ASSERT_EQ(solid.transformBy(TsGeMatrix3d::translation({1, 2, 3}) * TsGeMatrix3d::scaling(2)), Tsrn::eOk);
    expect_extents(&solid, TsGePoint3d(-9, -8, 3), TsGePoint3d(11, 12, 23));
    // mirrored in the xy plane and back
    const TsGeMatrix3d mirror = TsGeMatrix3d::mirroring(TsGePlane(TsGePoint3d(), TsGeVector3d(0, 0, 1)));
    ASSERT_EQ(solid.transformBy(mirror), Tsrn::eOk);
    expect_extents(&solid, TsGePoint3d(-9, -8, -23), TsGePoint3d(11, 12, -3));
    // Checked while still mirrored, because a reflection reverses handedness and the body has to
    // stay valid under it.
    EXPECT_TRUE(api_check_entity(cylinder).ok());
    ASSERT_EQ(solid.transformBy(mirror), Tsrn::eOk);
    TsGiRecordingDraw draw;
    // On radius 10 a chord sags by 10 (1 - cos(pi / n)), which stays within 0.01 from 71 chords
    // on; the test asks only for more than 30 points.
    draw.setDeviation(0.01);
    ASSERT_TRUE(draw.drawEntity(&solid));
    int circles = 0;
    for (const TsGiPrimitive& p : draw.primitives()) {
        if (p.points.size() <= 2) continue;  // the seam
        ++circles;
        EXPECT_GT(p.points.size(), 30u);
        for (const TsGePoint3d& q : p.points)
            EXPECT_NEAR(std::hypot(q.x - 1, q.y - 2), 10.0, 1e-9);
        // A full circle repeats its first point at the end, so the polyline closes.
        EXPECT_NEAR((p.points.front() - p.points.back()).length(), 0.0, 1e-9);
    }
    // One circle for each end of the cylinder.
    EXPECT_EQ(circles, 2);
}
