// A hole's record: every field through the file and undo filers, a damaged
// cached depth dropped on read, and a saved drawing reopened with its holes.
#include "HoleTestSupport.h"

#include "app/FwDeleteFeature.h"
#include "feature/FwObjectRead.h"
#include "feature/hole/FwHoleFaceQueries.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsrn/TsRnHost.h>

#include <cmath>
#include <cstring>
#include <limits>

// Writes a hole holding a value in most of its optional fields, then reads the record into a
// default-constructed feature and compares the two. No update() runs, so the comparison covers
// what the setters and the constructor stored, not the outcome of a compute.
TEST(HoleRecord, EveryFieldComesBackThroughTheFileAndUndoFilers)
{
    HolePlate g;
    HoleSizes s;
    s.majorDia = "10";
    // Tap depth and major diameter get parameters while tapDrillDia keeps its empty text, so one
    // record carries both set and null references. The null one must come back null, not as some
    // other parameter.
    s.tapDepth = "6";
    const TsDbObjectId h = g.hole(TsFwHoleFeat::kCountersink, TsFwHoleFeat::kBlind, g.workPoint(25, 25), s);
    DbRef<TsFwHoleFeat> hole(h, TsDb::kForWrite);
    hole->setNominalSize("M10");
    hole->setDescription("1.5 M");
    hole->setFitClass("6H");
    hole->setThreadType("ANSI Metric M Profile");
    hole->setHoleDescription("M10 clearance");
    hole->setStandard("ISO");
    hole->setUnits(TsFwHoleFeat::kMillimetre);
    hole->setPitch(1.5);
    // The two filer kinds may take different paths through the field code, so the same checks run
    // for both. Writing and reading share one filer, which is why it is rewound to 0 before
    // dwgInFields.
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
        SCOPED_TRACE(kind);
        TsDbDwgFiler out(kind, g.db);
        ASSERT_EQ(hole->dwgOutFields(&out), Tsrn::eOk);
        TsFwHoleFeat back;
        out.seek(0);
        ASSERT_EQ(back.dwgInFields(&out), Tsrn::eOk);
        EXPECT_EQ(back.getHoleType(), TsFwHoleFeat::kCountersink);
        EXPECT_EQ(back.rTerminationType(), TsFwHoleFeat::kBlind);
        // References are compared by object id: reading must lead back to the same work point and
        // parameters in the database, not to equal copies of them.
        EXPECT_EQ(back.rWorkPoint().id(), hole->rWorkPoint().id());
        EXPECT_EQ(back.rHoleDia().id(), hole->rHoleDia().id());
        EXPECT_EQ(back.rCtAngle().id(), hole->rCtAngle().id());
        EXPECT_EQ(back.rTapDepth().id(), hole->rTapDepth().id());
        EXPECT_TRUE(back.rTapDrillDia().isNull());
        EXPECT_EQ(back.getNominalSize(), "M10");
        EXPECT_EQ(back.getDescription(), "1.5 M");
        EXPECT_EQ(back.getFitClass(), "6H");
        EXPECT_EQ(back.getThreadType(), "ANSI Metric M Profile");
        EXPECT_EQ(back.getHoleDescription(), "M10 clearance");
        EXPECT_EQ(back.getStandard(), "ISO");
        EXPECT_EQ(back.getUnits(), TsFwHoleFeat::kMillimetre);
        EXPECT_EQ(back.getPitch(), 1.5);
        // The sketch plane's normal is +z and the hole runs down into the plate, so a hole made by
        // g.hole() is expected to be reversed.
        EXPECT_TRUE(back.isReversed());
    }
}

TEST(HoleRecord, ACachedDepthThatIsNotANumberIsMeasuredAgain)
{
    HolePlate g;
    HoleSizes s;
    // A flat bottom keeps a drill tip out of the measurement, so the depth to look for in the
    // bytes is the plain 8 of the default sizes.
    s.pointAngle = "180";
    const TsDbObjectId h = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kBlind, g.workPoint(25, 25), s);
    ASSERT_EQ(g.update(), Fw::eOk);
    DbRef<TsFwHoleFeat> hole(h, TsDb::kForWrite);
    double depth = 0, offset = 0;
    bool closed = false;
    // Measuring comes before writing, so that the record has a cached depth to damage.
    hole->computeHoleDepth(depth, offset, closed);
    TsDbDwgFiler out(TsDb::kFileFiler, g.db);
    ASSERT_EQ(hole->dwgOutFields(&out), Tsrn::eOk);
    // The cached depth (8) is the last 8 in the record: a damaged drawing holds a NaN there.
    std::vector<std::uint8_t> bytes = out.buffer();
    const double eight = 8.0, nan = std::numeric_limits<double>::quiet_NaN();
    // The search below compares bits, so it looks for depth itself, which may differ from 8.0 by
    // rounding. This check only confirms that it is the expected value.
    ASSERT_NEAR(depth, eight, 1e-9);
    std::size_t at = std::string::npos;
    // There is no break: a later match replaces an earlier one, because the depth parameter or
    // another field may hold the same eight bytes further up. The bound keeps a whole double
    // inside the buffer, and npos remains if nothing matches.
    for (std::size_t i = 0; i + sizeof eight <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], &depth, sizeof depth) == 0)
            at = i;
    ASSERT_NE(at, std::string::npos) << "the record holds the measured depth";
    // Eight bytes replace eight bytes, so the fields that follow keep their places and the NaN is
    // the one difference the reader meets.
    std::memcpy(&bytes[at], &nan, sizeof nan);
    TsDbDwgFiler in(TsDb::kFileFiler, g.db);
    in.writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    in.seek(0);
    TsFwHoleFeat back;
    ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
    // -1 stands for a depth that is not cached. The bad value is dropped while the read itself
    // still returns eOk, so one damaged number doesn't cost the whole hole.
    EXPECT_EQ(back.measuredDepth(), -1.0);
}

TEST(HoleRecord, ASavedDrawingReopensWithItsHolesWhichStillFollowTheirSizes)
{
    const std::string path = tempDir() + "/holes_saved.dwg";
    // Default sizes: the counterbore is 18 wide and 5 deep, radius 9, giving 5 * 81 * pi; the 10
    // wide bore, radius 5, takes the remaining 15 of the 20 thick plate, giving 15 * 25 * pi.
    // Together 780 * pi, about 2450.4.
    const double counterbore = 5 * 81 * M_PI + 15 * 25 * M_PI;
    {
        // The block ends this plate's life before the file is opened again, so nothing below can
        // lean on its ids.
        HolePlate g;
        g.hole(TsFwHoleFeat::kCounterbore, TsFwHoleFeat::kThrough, g.workPoint(25, 25), {});
        ASSERT_EQ(g.update(), Fw::eOk);
        ASSERT_NEAR(kPlateVolume - g.volume(), counterbore, 1e-3);
        ASSERT_EQ(g.db->saveAs(path.c_str()), Tsrn::eOk);
    }
    // A bare GraphFixture, since HolePlate's constructor would add a second plate. The part and
    // the hole therefore have to be found by walking model space.
    GraphFixture g(path);
    TsDbObjectId part, hole;
    {
        TsDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(tsdbOpenObject(ms, g.db->modelSpaceId(), TsDb::kForRead), Tsrn::eOk);
        for (const TsDbObjectId& id : ms->entityIds()) {
            DbRef<TsFwPart> p(id, TsDb::kForRead);
            if (!p.isOpen())
                continue;
            part = id;
            const TsFwFeatureTsMeDbRefArray& all = p->getAllFeatures();
            for (int i = 0; i < all.length(); ++i)
                if (FwObjectRead<TsFwHoleFeat> f(all[i].id()); f)
                    hole = all[i].id();
        }
        ms->close();
    }
    ASSERT_FALSE(hole.isNull());
    // The part is opened anew on each call, so the same lambda measures the body before and after
    // the update.
    auto removed = [&] {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return kPlateVolume - bodyVolume(p->getBody());
    };
    // Measured before any updateModel call: the cut has to be in the body as loaded.
    EXPECT_NEAR(removed(), counterbore, 1e-3);
    // Declared outside the block so that the hole is closed again before its diameter parameter is
    // opened for write.
    DbRef<TsFwParam> dia;
    {
        FwObjectRead<TsFwHoleFeat> f(hole);
        EXPECT_EQ(f->getHoleType(), TsFwHoleFeat::kCounterbore);
        EXPECT_EQ(f->rTerminationType(), TsFwHoleFeat::kThrough);
        dia = f->rHoleDia();
    }
    {
        DbRef<TsFwParam> p(dia.id(), TsDb::kForWrite);
        ASSERT_TRUE(p.isOpen());
        ASSERT_EQ(p->setNewValue("8", 1), Fw::eOk);
    }
    // Starts as an error, so the check below also fails if the callback is never run.
    Fw::Status st = Fw::eGenericError;
    g.withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
    EXPECT_EQ(st, Fw::eOk);
    // Only the bore follows the new diameter: radius 4 gives 15 * 16 * pi, the counterbore keeps
    // its 5 * 81 * pi, 645 * pi in total.
    EXPECT_NEAR(removed(), 5 * 81 * M_PI + 15 * 16 * M_PI, 1e-3);
}

TEST(HoleRecord, LegacyNumberingNamesTheToolSurfacesInKernelOrder)
{
    HolePlate g;
    HoleSizes s;
    s.depth = "6";
    s.pointAngle = "180";
    // A 90 degree countersink 30 wide narrows by 1 per unit of depth, so it would meet the bore's
    // radius of 5 at 15 - 5 = 10 down. The hole is 6 deep, so no bore wall is left and two faces
    // remain.
    s.ctDia = "30";
    const TsDbObjectId h = g.hole(TsFwHoleFeat::kCountersink, TsFwHoleFeat::kBlind, g.workPoint(25, 25), s);
    {
        DbRef<TsFwHoleFeat> hole(h, TsDb::kForWrite);
        // Set before the first update, because the surface ids are read from tags that the compute
        // leaves on the body.
        hole->setLegacyFaceNumbering(true);
    }
    ASSERT_EQ(g.update(), Fw::eOk);
    // The cone and its small end of a three-surface tool body: ids among 1 to 3, not
    // the shapes' 1 and 6.
    const std::multiset<long> ids = g.surfaceIds(h);
    // An assertion that stops the test, since reading begin() or rbegin() of an empty set is
    // undefined.
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_LE(*ids.rbegin(), 3);
    EXPECT_GE(*ids.begin(), 1);
}

TEST(HoleFaceQueries, AThroughWallHasTwoCircularEndsAPlaneNone)
{
    HolePlate g;
    HoleSizes s;
    const TsDbObjectId h = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kThrough, g.workPoint(25, 25), s);
    ASSERT_EQ(g.update(), Fw::eOk);
    DbRef<TsFwPart> p(g.part, TsDb::kForRead);
    ENTITY_LIST faces;
    api_get_faces(p->getBody(), faces);
    int walls = 0;
    for (int i = 0; i < faces.count(); ++i) {
        auto* face = static_cast<FACE*>(faces[i]);
        const EDGE* low = nullptr;
        const EDGE* high = nullptr;
        const int ends = FwHole::getCylinderEnds(face, low, high);
        // The kernel reports the straight bore as cone_type too, so this branch picks out the
        // hole's wall.
        if (face->geometry()->equation().type() == cone_type) {
            ++walls;
            EXPECT_EQ(ends, 2);
            EXPECT_TRUE(FwHole::isValidConicalFace(face));
            // The wall of a through hole runs the full 20 of the plate's thickness.
            EXPECT_NEAR(FwHole::getCylinderLength(face), 20, 1e-6);
            const interval range = FwHole::conicalFaceAxialRange(face, &face->geometry()->equation());
            EXPECT_NEAR(range.length(), 20, 1e-6);
        } else {
            // Holds for the top and bottom faces as well, although the hole's circular edges bound
            // them: the answer depends on the face's own surface. The pointers stay null and the
            // length is -1.
            EXPECT_EQ(ends, 0);
            EXPECT_EQ(low, nullptr);
            EXPECT_EQ(FwHole::getCylinderLength(face), -1.0);
            EXPECT_TRUE(FwHole::conicalFaceAxialRange(face, &face->geometry()->equation()).empty());
        }
    }
    // Without this count the test would pass on a plate with no hole, as the wall checks would
    // never run.
    EXPECT_EQ(walls, 1);
    (void)h;
}

TEST(HoleRecord, ACopiedPartCarriesItsHoleWithTheInputsOfTheCopy)
{
    tsrnInitialize(); // the host's COPY
    HolePlate g;
    const TsDbObjectId h = g.hole(TsFwHoleFeat::kCounterbore, TsFwHoleFeat::kThrough, g.workPoint(25, 25), {});
    ASSERT_EQ(g.update(), Fw::eOk);
    {
        DbRef<TsFwHoleFeat> hole(h, TsDb::kForWrite);
        hole->setNominalSize("M10");
        hole->setHoleDescription("M10 clearance");
        hole->setStandard("ISO");
    }
    std::string message;
    // The first empty string ends the selection, the last ends the command. The shift of 100 in y
    // clears the 50 long plate, so the two parts don't touch.
    ASSERT_EQ(TsRnCommandRunner::runWith({"COPY", g.part.handle().toString(), "", "0,0,0", "0,100,0", ""}, &message),
              TsRnCommandRunner::kEnded)
        << message << g.output();
    TsDbObjectId copy;
    {
        TsDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(tsdbOpenObject(ms, g.db->modelSpaceId(), TsDb::kForRead), Tsrn::eOk);
        // Model space held one part before the command, so any other part found there is the copy.
        for (const TsDbObjectId& id : ms->entityIds())
            if (id != g.part && DbRef<TsFwPart>(id, TsDb::kForRead).isOpen())
                copy = id;
        ms->close();
    }
    ASSERT_FALSE(copy.isNull());
    TsDbObjectId copiedHole;
    {
        DbRef<TsFwPart> p(copy, TsDb::kForRead);
        const TsFwFeatureTsMeDbRefArray& all = p->getAllFeatures();
        for (int i = 0; i < all.length(); ++i)
            if (FwObjectRead<TsFwHoleFeat> f(all[i].id()); f)
                copiedHole = all[i].id();
        EXPECT_NEAR(kPlateVolume - bodyVolume(p->getBody()), 5 * 81 * M_PI + 15 * 25 * M_PI, 1e-3);
    }
    ASSERT_FALSE(copiedHole.isNull());
    FwObjectRead<TsFwHoleFeat> source(h), replica(copiedHole);
    EXPECT_EQ(replica->getHoleType(), TsFwHoleFeat::kCounterbore);
    EXPECT_EQ(replica->rTerminationType(), TsFwHoleFeat::kThrough);
    EXPECT_TRUE(replica->isReversed());
    // The nominal size travels with the copy, whereas the two fields checked next come back empty.
    EXPECT_EQ(replica->getNominalSize(), "M10");
    EXPECT_EQ(replica->getHoleDescription(), "") << "a copy is no standard hole of its own";
    EXPECT_EQ(replica->getStandard(), "");
    // A null reference would also differ from the source's id, so it is ruled out before the
    // comparison.
    ASSERT_FALSE(replica->rHoleDia().isNull());
    EXPECT_NE(replica->rHoleDia().id(), source->rHoleDia().id()) << "the copy's own parameter";
    EXPECT_NE(replica->rWorkPoint().id(), source->rWorkPoint().id()) << "the copy's own work point";
}

TEST(HoleRecord, DeletingAHoleIsUndoneWithItsWorkPointAndItsCut)
{
    HolePlate g;
    const TsDbObjectId point = g.workPoint(25, 25);
    const TsDbObjectId h = g.hole(TsFwHoleFeat::kCounterbore, TsFwHoleFeat::kThrough, point, {});
    ASSERT_EQ(g.update(), Fw::eOk);
    const double before = g.volume();
    ASSERT_NEAR(kPlateVolume - before, 5 * 81 * M_PI + 15 * 25 * M_PI, 1e-3);
    auto consumed = [&] { return DbRef<TsFwWorkPointSketch>(point, TsDb::kForRead)->isConsumed(); };
    // Drops the history of building the plate, leaving the deletion as the one step to undo.
    g.db->clearUndo();
    g.db->beginUndoStep();
    TsMeTransactionMgr* tm = TsMeTransactionMgr::of(g.db);
    tm->openTransaction();
    // Taken after opening, so an unchanged depth later means the deletion left this transaction
    // open and it must be closed here. If the deletion closed it, closing again would unbalance
    // the manager.
    const int depth = tm->depth();
    onDeleteFeat(DbRef<TsFwFeature>(h), 0);
    if (tm->depth() == depth)
        tm->closeTransaction();
    g.db->endUndoStep();
    EXPECT_TRUE(h.isErased());
    // No update() is called here: the deletion itself has to refill the cut and release the work
    // point.
    EXPECT_NEAR(g.volume(), kPlateVolume, 1e-3) << g.output();
    EXPECT_FALSE(consumed());

    // One undo step must restore the hole, the body and the work point's consumed state together,
    // again without an update.
    ASSERT_EQ(g.db->undo(1), Tsrn::eOk);
    EXPECT_FALSE(h.isErased());
    EXPECT_NEAR(g.volume(), before, 1e-3);
    EXPECT_TRUE(consumed());
    FwObjectRead<TsFwHoleFeat> back(h);
    EXPECT_EQ(back->getHoleType(), TsFwHoleFeat::kCounterbore);
    EXPECT_EQ(back->rWorkPoint().id(), point);
}
