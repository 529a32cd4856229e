// Temporary graphics: entities marked as shown for the session only, and the engine's
// temporary polylines and arrows, as the display log and the files see them.
#include <tsme/DbUtil.h>
#include <tsme/TsImLinearArrow.h>
#include <tsme/TsImPline.h>
#include <tsme/TsImPoint.h>

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsRnSysVars.h>

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::string> graphics()
{
    std::vector<std::string> lines;
    for (const std::string& e : TsEdDisplay::instance().events())
        if (e.rfind("graphics ", 0) == 0)
            lines.push_back(e.substr(9));
    return lines;
}

TsDbObjectId addLine(TsDbDatabase& db, const TsGePoint3d& a, const TsGePoint3d& b)
{
    auto* line = new TsDbLine(a, b);
    TsDbObjectId id;
    EXPECT_EQ(DbUtil::addMspaceEntity(&db, line, id), Tsrn::eOk);
    line->close();
    return id;
}

short colorOf(const TsDbObjectId& id)
{
    TsDbEntity* e = nullptr;
    if (tsdbOpenObject(e, id, TsDb::kForRead) != Tsrn::eOk)
        return -1;
    const short c = e->colorIndex();
    e->close();
    return c;
}

void setColor(const TsDbObjectId& id, short color)
{
    TsDbEntity* e = nullptr;
    ASSERT_EQ(tsdbOpenObject(e, id, TsDb::kForWrite), Tsrn::eOk);
    e->setColorIndex(color);
    e->close();
}

class TempGraphics : public ::testing::Test {
protected:
    void SetUp() override
    {
        TsEdDisplay::instance().reset();
        TsEdDisplay::instance().setLogOn(true);
    }
    void TearDown() override
    {
        TsEdDisplay::instance().setLogOn(false);
        TsEdDisplay::instance().reset();
    }
};

TEST_F(TempGraphics, WithTheLogOffMarkingAndUnmarkingWriteNothing)
{
    TsEdDisplay::instance().setLogOn(false);
    TsDbDatabase db;
    const TsDbObjectId shown = addLine(db, TsGePoint3d(0, 0, 0), TsGePoint3d(0, 6, 2));
    ASSERT_EQ(DbUtil::makeEntTempGraphic(shown), Tsrn::eOk);
    EXPECT_TRUE(DbUtil::isEntTempGraphic(shown));
    ASSERT_EQ(DbUtil::removeEntTempGraphic(shown), Tsrn::eOk);
    EXPECT_FALSE(DbUtil::isEntTempGraphic(shown));
    EXPECT_TRUE(graphics().empty());
}

// The drawing's own entities shown as temporary graphics (an open sketch's
// curves after a read) log the same line but carry no mark: saved and undone.
TEST_F(TempGraphics, AShownEntityReachesTheLogAndStaysTheDrawings)
{
    TsDbDatabase db;
    const TsDbObjectId shown = addLine(db, TsGePoint3d(0, 0, 0), TsGePoint3d(0, 6, 2));
    ASSERT_EQ(DbUtil::showEntTempGraphic(shown), Tsrn::eOk);
    EXPECT_FALSE(DbUtil::isEntTempGraphic(shown));
    EXPECT_EQ(graphics(), std::vector<std::string>{"temp add TsDbLine " + shown.handle().toString() +
                                                   " 0.0000,3.0000,1.0000"});
    EXPECT_EQ(DbUtil::showEntTempGraphic(TsDbObjectId()), Tsrn::eInvalidInput);
}

TEST_F(TempGraphics, AMarkedEntityReachesTheLogAndIsNeitherSavedNorWrittenNorUndone)
{
    fwtest::TempDir dir;
    TsDbDatabase db;
    const TsDbObjectId kept = addLine(db, TsGePoint3d(0, 0, 0), TsGePoint3d(4, 0, 0));
    const TsDbObjectId shown = addLine(db, TsGePoint3d(0, 0, 0), TsGePoint3d(0, 6, 2));
    ASSERT_EQ(DbUtil::makeEntTempGraphic(shown), Tsrn::eOk);
    EXPECT_TRUE(DbUtil::isEntTempGraphic(shown));
    EXPECT_FALSE(DbUtil::isEntTempGraphic(kept));
    const std::string h = shown.handle().toString();
    EXPECT_EQ(graphics(), std::vector<std::string>{"temp add TsDbLine " + h + " 0.0000,3.0000,1.0000"});

    // An undo step that changes both: undo puts back the filed line only.
    db.setUndoRecording(true);
    db.beginUndoStep();
    setColor(kept, 1);
    setColor(shown, 2);
    db.endUndoStep();
    ASSERT_EQ(db.undo(), Tsrn::eOk);
    EXPECT_NE(colorOf(kept), 1);
    EXPECT_EQ(colorOf(shown), 2);

    const std::string dwg = (dir.path / "d.dwg").string(), dxf = (dir.path / "d.dxf").string();
    ASSERT_EQ(db.saveAs(dwg.c_str()), Tsrn::eOk);
    ASSERT_EQ(db.dxfOut(dxf.c_str()), Tsrn::eOk);
    std::ifstream in(dxf);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\n" + kept.handle().toString() + "\n"), std::string::npos);
    EXPECT_EQ(text.find("\n" + h + "\n"), std::string::npos);

    TsDbDatabase back(false);
    ASSERT_EQ(back.readDwgFile(dwg.c_str()), Tsrn::eOk);
    TsDbObjectId id;
    EXPECT_EQ(back.getTsDbObjectId(id, false, kept.handle()), Tsrn::eOk);
    EXPECT_NE(back.getTsDbObjectId(id, false, shown.handle()), Tsrn::eOk);
    TsDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(tsdbOpenObject(ms, back.modelSpaceId(), TsDb::kForRead), Tsrn::eOk);
    EXPECT_EQ(ms->entityIds().size(), 1u);
    ms->close();

    // Unmarked, it is an ordinary entity again.
    ASSERT_EQ(DbUtil::removeEntTempGraphic(shown), Tsrn::eOk);
    EXPECT_EQ(graphics().back(), "temp remove TsDbLine " + h);
    EXPECT_EQ(DbUtil::removeEntTempGraphic(shown), Tsrn::eKeyNotFound);
    ASSERT_EQ(db.saveAs(dwg.c_str()), Tsrn::eOk);
    TsDbDatabase again(false);
    ASSERT_EQ(again.readDwgFile(dwg.c_str()), Tsrn::eOk);
    EXPECT_EQ(again.getTsDbObjectId(id, false, shown.handle()), Tsrn::eOk);
}

TEST_F(TempGraphics, SessionHandlesLeaveTheDrawingsOwnSequenceAndSeedAlone)
{
    fwtest::TempDir dir;
    // The same two lines with and without a shown entity between them.
    TsDbDatabase plain, shown;
    addLine(plain, TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0));
    const TsDbObjectId plainSecond = addLine(plain, TsGePoint3d(0, 0, 0), TsGePoint3d(2, 0, 0));
    addLine(shown, TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0));
    TsDbObjectId temp;
    auto* glyph = new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(0, 1, 0));
    ASSERT_EQ(DbUtil::addMspaceTempEntity(&shown, glyph, temp), Tsrn::eOk);
    glyph->close();
    EXPECT_TRUE(DbUtil::isEntTempGraphic(temp)) << "unfiled from the start";
    EXPECT_EQ(graphics().back().rfind("temp add TsDbLine " + temp.handle().toString(), 0), 0u);
    const TsDbObjectId shownSecond = addLine(shown, TsGePoint3d(0, 0, 0), TsGePoint3d(2, 0, 0));
    EXPECT_EQ(shownSecond.handle().toString(), plainSecond.handle().toString());
    EXPECT_EQ(shown.handseed().toString(), plain.handseed().toString());
    EXPECT_GT(temp.handle().value(), shownSecond.handle().value());

    // A save while it is shown files the drawing's own seed, and the reopened drawing
    // hands out the next handle as the other one does.
    const std::string dwg = (dir.path / "s.dwg").string();
    ASSERT_EQ(shown.saveAs(dwg.c_str()), Tsrn::eOk);
    TsDbDatabase back(false);
    ASSERT_EQ(back.readDwgFile(dwg.c_str()), Tsrn::eOk);
    EXPECT_EQ(back.handseed().toString(), plain.handseed().toString());
    TsDbObjectId id;
    EXPECT_NE(back.getTsDbObjectId(id, false, temp.handle()), Tsrn::eOk);
}

// Session entities made in a row, with the drawing's own objects between them,
// take handles counted down one by one, and each handle finds its own entity.
TEST_F(TempGraphics, SessionHandlesCountDownAndEachFindsItsEntity)
{
    TsEdDisplay::instance().setLogOn(false);
    TsDbDatabase db;
    std::vector<TsDbObjectId> temps, filed;
    for (int i = 0; i < 40; ++i) {
        TsDbObjectId id;
        auto* e = new TsDbLine(TsGePoint3d(i, 0, 0), TsGePoint3d(i, 1, 0));
        ASSERT_EQ(DbUtil::addMspaceTempEntity(&db, e, id), Tsrn::eOk);
        e->close();
        temps.push_back(id);
        if (i % 7 == 0)
            filed.push_back(addLine(db, TsGePoint3d(0, i, 0), TsGePoint3d(1, i, 0)));
    }
    for (std::size_t i = 0; i < temps.size(); ++i) {
        SCOPED_TRACE(i);
        if (i > 0)
            EXPECT_EQ(temps[i].handle().value() + 1, temps[i - 1].handle().value());
        TsDbObjectId found;
        ASSERT_EQ(db.getTsDbObjectId(found, false, temps[i].handle()), Tsrn::eOk);
        EXPECT_EQ(found, temps[i]);
    }
    for (const TsDbObjectId& id : filed) {
        TsDbObjectId found;
        ASSERT_EQ(db.getTsDbObjectId(found, false, id.handle()), Tsrn::eOk);
        EXPECT_EQ(found, id);
        EXPECT_LT(id.handle().value(), temps.back().handle().value());
    }
}

// An entity made for the session only stays out of undo from its creation to its
// erase: undo neither erases it while it is shown nor brings it back once erased,
// and a step that made nothing else records nothing.
TEST_F(TempGraphics, ASessionEntityIsNeitherUndoneNorBroughtBack)
{
    TsDbDatabase db;
    db.setUndoRecording(true);
    auto modelSpace = [&db] {
        TsDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(tsdbOpenObject(ms, db.modelSpaceId(), TsDb::kForRead), Tsrn::eOk);
        std::vector<TsDbObjectId> ids = ms->entityIds(true);
        ms->close();
        return ids;
    };
    auto inModelSpace = [&](const TsDbObjectId& id) {
        const std::vector<TsDbObjectId> ids = modelSpace();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    db.beginUndoStep();
    const TsDbObjectId filed = addLine(db, TsGePoint3d(0, 0, 0), TsGePoint3d(4, 0, 0));
    db.endUndoStep();
    const int steps = db.numUndoSteps();

    db.beginUndoStep();
    TsDbObjectId temp;
    auto* glyph = new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(0, 1, 0));
    ASSERT_EQ(DbUtil::addMspaceTempEntity(&db, glyph, temp), Tsrn::eOk);
    glyph->close();
    setColor(filed, 3);
    db.endUndoStep();
    ASSERT_EQ(db.undo(), Tsrn::eOk); // the colour only
    EXPECT_NE(colorOf(filed), 3);
    EXPECT_FALSE(temp.isErased()) << "undo erased a shown session entity";
    EXPECT_TRUE(inModelSpace(temp));
    ASSERT_EQ(db.redo(), Tsrn::eOk);
    EXPECT_EQ(colorOf(filed), 3);
    EXPECT_FALSE(temp.isErased());

    // Erased while marked, then unmarked: the erase is not recorded either.
    db.beginUndoStep();
    TsDbEntity* e = nullptr;
    ASSERT_EQ(tsdbOpenObject(e, temp, TsDb::kForWrite), Tsrn::eOk);
    ASSERT_EQ(e->erase(), Tsrn::eOk);
    e->close();
    ASSERT_EQ(DbUtil::removeEntTempGraphic(temp), Tsrn::eOk);
    db.endUndoStep();
    ASSERT_EQ(db.numUndoSteps(), steps + 2);
    for (int k = 0; k < 3; ++k) { // the erase's step, the colour's, the filed line's
        SCOPED_TRACE(k);
        ASSERT_EQ(db.undo(), Tsrn::eOk);
        EXPECT_TRUE(temp.isErased()) << "undo brought an erased session entity back";
    }
    EXPECT_NE(colorOf(filed), 3);
    EXPECT_TRUE(filed.isErased());
}

// A session entity erased while marked and closed again is freed when its mark
// goes: its id reads as erased and opens no more, and model space's list drops it
// from its end. Any other entity is only unmarked: one whose creation or changes
// undo may hold, one still open, one not erased.
TEST_F(TempGraphics, OnlyAClosedErasedSessionEntityIsFreedWhenItsMarkGoes)
{
    enum Make { kSession, kMarkedFiled, kSessionUnmarkedOnce };
    struct Case {
        const char* name;
        Make make;
        bool erase;
        bool keepOpen;
        bool freed;
    } const cases[] = {
        {"session, erased, closed", kSession, true, false, true},
        {"session, erased, still open", kSession, true, true, false},
        {"session, not erased", kSession, false, false, false},
        {"filed then marked, erased", kMarkedFiled, true, false, false},
        {"session, unmarked and marked again, erased", kSessionUnmarkedOnce, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsDbDatabase db;
        db.setUndoRecording(true);
        const std::size_t before = [&db] {
            TsDbBlockTableRecord* ms = nullptr;
            EXPECT_EQ(tsdbOpenObject(ms, db.modelSpaceId(), TsDb::kForRead), Tsrn::eOk);
            const std::size_t n = ms->entityIds(true).size();
            ms->close();
            return n;
        }();
        TsDbObjectId id;
        if (c.make == kMarkedFiled) {
            id = addLine(db, TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0));
            ASSERT_EQ(DbUtil::makeEntTempGraphic(id), Tsrn::eOk);
        } else {
            auto* line = new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0));
            ASSERT_EQ(DbUtil::addMspaceTempEntity(&db, line, id), Tsrn::eOk);
            line->close();
            if (c.make == kSessionUnmarkedOnce) {
                ASSERT_EQ(DbUtil::removeEntTempGraphic(id), Tsrn::eOk);
                ASSERT_EQ(DbUtil::makeEntTempGraphic(id), Tsrn::eOk);
            }
        }
        TsDbEntity* e = nullptr;
        ASSERT_EQ(tsdbOpenObject(e, id, TsDb::kForWrite), Tsrn::eOk);
        if (c.erase)
            ASSERT_EQ(e->erase(), Tsrn::eOk);
        if (!c.keepOpen)
            e->close();
        ASSERT_EQ(DbUtil::removeEntTempGraphic(id), Tsrn::eOk);
        if (c.keepOpen)
            e->close();
        EXPECT_FALSE(DbUtil::isEntTempGraphic(id));
        EXPECT_EQ(id.isErased(), c.erase);
        TsDbObject* o = nullptr;
        const Tsrn::ErrorStatus es = tsdbOpenObject(o, id, TsDb::kForRead, true);
        EXPECT_EQ(es, c.freed ? Tsrn::eWasErased : Tsrn::eOk) << "freed or kept";
        if (o != nullptr)
            o->close();
        TsDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(tsdbOpenObject(ms, db.modelSpaceId(), TsDb::kForRead), Tsrn::eOk);
        EXPECT_EQ(ms->entityIds(true).size(), before + (c.freed ? 0 : 1));
        ms->close();
    }
}

// Freed session entities leave model space's list only from its end, so the
// places undo holds of the drawing's own entities stay right.
TEST_F(TempGraphics, FreedSessionEntitiesLeaveTheListOnlyFromItsEnd)
{
    TsDbDatabase db;
    db.setUndoRecording(true);
    auto list = [&db] {
        TsDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(tsdbOpenObject(ms, db.modelSpaceId(), TsDb::kForRead), Tsrn::eOk);
        std::vector<TsDbObjectId> ids = ms->entityIds(true);
        ms->close();
        return ids;
    };
    auto showAndErase = [&db](std::vector<TsDbObjectId>& out, int n) {
        for (int k = 0; k < n; ++k) {
            auto* line = new TsDbLine(TsGePoint3d(k, 0, 0), TsGePoint3d(k, 1, 0));
            TsDbObjectId id;
            ASSERT_EQ(DbUtil::addMspaceTempEntity(&db, line, id), Tsrn::eOk);
            line->close();
            out.push_back(id);
        }
    };
    auto release = [](const std::vector<TsDbObjectId>& ids) {
        for (const TsDbObjectId& id : ids) {
            TsDbEntity* e = nullptr;
            ASSERT_EQ(tsdbOpenObject(e, id, TsDb::kForWrite), Tsrn::eOk);
            ASSERT_EQ(e->erase(), Tsrn::eOk);
            e->close();
            ASSERT_EQ(DbUtil::removeEntTempGraphic(id), Tsrn::eOk);
        }
    };
    const TsDbObjectId first = addLine(db, TsGePoint3d(0, 0, 0), TsGePoint3d(4, 0, 0));
    std::vector<TsDbObjectId> early, late;
    showAndErase(early, 3);
    db.beginUndoStep();
    const TsDbObjectId filed = addLine(db, TsGePoint3d(0, 2, 0), TsGePoint3d(4, 2, 0));
    db.endUndoStep();
    showAndErase(late, 3);
    release(early); // a filed entity comes after them: they keep their places
    EXPECT_EQ(list().size(), 8u);
    release(late); // the end of the list: gone
    EXPECT_EQ(list(), (std::vector<TsDbObjectId>{first, early[0], early[1], early[2], filed}));
    ASSERT_EQ(db.undo(), Tsrn::eOk);
    EXPECT_TRUE(filed.isErased());
    ASSERT_EQ(db.redo(), Tsrn::eOk);
    EXPECT_FALSE(filed.isErased());
    EXPECT_EQ(list().back(), filed);
}

TEST_F(TempGraphics, PolylinesAndArrowsAreShownUntilErasedOrDestroyed)
{
    TsEdDisplay& display = TsEdDisplay::instance();
    {
        TsImPline pline;
        pline.draw(); // no points: nothing shown
        EXPECT_FALSE(pline.isDrawn());
        pline.setPoints({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
        pline.setColor(2);
        pline.draw();
        pline.draw(); // drawn again in place, not twice
        EXPECT_EQ(display.transients().size(), 1u);
        TsImLinearArrow arrows[2];
        arrows[1].setNormal(TsGeVector3d(0, 0, 0)); // no direction: not drawn
        TsImLinearArrow::drawGroup(arrows, 2);
        EXPECT_TRUE(arrows[0].isDrawn());
        EXPECT_FALSE(arrows[1].isDrawn());
        EXPECT_EQ(display.transients().size(), 3u); // the polyline, a shaft and a head
        arrows[0].erase();
        EXPECT_EQ(display.transients().size(), 1u);
    }
    EXPECT_TRUE(display.transients().empty());
    EXPECT_EQ(graphics(),
              (std::vector<std::string>{"pline 3 colour 2", "pline 3 colour 2", "arrows 1 colour 7", "pline erase"}));
}

TEST_F(TempGraphics, APointSymbolIsASquareAcrossItsNormalUntilErased)
{
    TsEdDisplay& display = TsEdDisplay::instance();
    const double viewSize = TsRnSysVars::instance().getReal("VIEWSIZE", 10.0);
    {
        TsImPoint grip;
        grip.setBasePoint({1, 2, 3});
        grip.setNormal({0, 0, 5});
        grip.setScale(0.2);
        grip.setColor(12);
        ASSERT_TRUE(grip.draw());
        ASSERT_TRUE(grip.draw()); // again in place, not twice
        ASSERT_EQ(display.transients().size(), 1u);
        const TsEdTransient& square = display.transients().begin()->second;
        EXPECT_EQ(square.color, 12);
        EXPECT_TRUE(square.closed);
        ASSERT_EQ(square.points.size(), 4u);
        for (const TsGePoint3d& p : square.points) {
            EXPECT_NEAR(p.z, 3.0, 1e-12) << "in the plane across the normal";
            // A corner of a square of half side 0.2 x VIEWSIZE / 20 about the base point.
            EXPECT_NEAR((p - TsGePoint3d(1, 2, 3)).length(), std::sqrt(2.0) * 0.2 * viewSize / 20, 1e-9);
        }
        grip.erase();
        EXPECT_FALSE(grip.isDrawn());
        EXPECT_TRUE(display.transients().empty());

        struct Bad { TsGePoint3d at; TsGeVector3d normal; double scale; };
        const double inf = std::numeric_limits<double>::infinity();
        for (const Bad& bad : {Bad{{0, 0, 0}, {0, 0, 0}, 0.2}, Bad{{inf, 0, 0}, {0, 0, 1}, 0.2},
                               Bad{{0, 0, 0}, {0, 0, 1}, std::nan("")}, Bad{{0, 0, 0}, {0, 0, 1}, -1}}) {
            TsImPoint none;
            none.setBasePoint(bad.at);
            none.setNormal(bad.normal);
            none.setScale(bad.scale);
            EXPECT_FALSE(none.draw());
            EXPECT_FALSE(none.isDrawn());
        }
        grip.draw();
    }
    EXPECT_TRUE(display.transients().empty()) << "the destructor takes it away";
    EXPECT_EQ(graphics(), (std::vector<std::string>{"point 1.0000,2.0000,3.0000 colour 12",
                                                    "point 1.0000,2.0000,3.0000 colour 12", "point erase",
                                                    "point 1.0000,2.0000,3.0000 colour 12", "point erase"}));
}

} // namespace
