// Planarity of host curves chosen by name.
#include "acisutil/KLVXCurveUtils.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbLine.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

// Builds small drawings, hands their curves to KLVXCurveUtils::getPlane and checks the returned
// code, point and normal. Drawing holds a database and the names of its added entities; plane()
// turns these into the list getPlane takes, the selection test turns them into object ids. The
// cases expect 1 for curves sharing one plane, 2 for curves on one line, which fix no plane, and 0
// when no plane is found.
struct Drawing {
    TsDbDatabase db;
    // Grows with add(), so an index here is the entity's place in the order of adding.
    std::vector<std::array<std::intptr_t, 2>> names;

    // Closes the entity after appending it, so the caller must not go on using the pointer it
    // passed in.
    void add(TsDbEntity* e)
    {
        TsDbBlockTableRecord* ms = nullptr;
        tsdbOpenObject(ms, db.modelSpaceId(), TsDb::kForWrite);
        TsDbObjectId id;
        ms->appendTsDbEntity(id, e);
        e->close();
        ms->close();
        std::array<std::intptr_t, 2> name{};
        tsdbGetTdsName(name.data(), id);
        names.push_back(name);
    }
    void line(double x0, double y0, double z0, double x1, double y1, double z1)
    {
        add(new TsDbLine(TsGePoint3d(x0, y0, z0), TsGePoint3d(x1, y1, z1)));
    }
    int plane(TsGePoint3d& p, TsGeVector3d& n)
    {
        std::vector<TdsName> list(names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            tdsNameSet(names[i].data(), list[i]);
        return KLVXCurveUtils::getPlane(list.data(), static_cast<int>(list.size()), p, n);
    }
};

} // namespace

TEST(CurveUtils, PlanesOfCurveSets)
{
    // The blocks share p and n. The check for untouched outputs therefore has to come first, while
    // both still hold 9, 9, 9.
    TsGePoint3d p(9, 9, 9);
    TsGeVector3d n(9, 9, 9);
    {
        Drawing d;
        d.line(0, 0, 0, 1, 0, 0);
        EXPECT_EQ(d.plane(p, n), 2);
        EXPECT_EQ(p, TsGePoint3d(9, 9, 9)); // outputs untouched
    }
    {
        Drawing d; // two crossing lines
        d.line(1, 1, 0, 3, 1, 0);
        d.line(2, 0, 0, 2, 4, 0);
        EXPECT_EQ(d.plane(p, n), 1);
        // The point is the start of the first line, not the crossing at (2, 1, 0).
        EXPECT_EQ(p, TsGePoint3d(1, 1, 0));
        // Either sense of the normal fits the plane, hence fabs. Code that needs a direction has
        // to normalise n itself.
        EXPECT_NEAR(std::fabs(n.z), 2.0, 1e-12); // not of unit length
        EXPECT_NEAR(n.x, 0.0, 1e-12);
    }
    {
        Drawing d; // three collinear lines
        d.line(0, 0, 0, 1, 1, 1);
        d.line(1, 1, 1, 2, 2, 2);
        // Leaves a gap after (2, 2, 2): the lines need not touch to count as collinear.
        d.line(3, 3, 3, 5, 5, 5);
        EXPECT_EQ(d.plane(p, n), 2);
    }
    {
        Drawing d; // a line in the circle's plane
        d.add(new TsDbCircle(TsGePoint3d(0, 0, 5), TsGeVector3d(0, 0, 1), 2.0));
        d.line(-3, 0, 5, 3, 1, 5);
        EXPECT_EQ(d.plane(p, n), 1);
        EXPECT_NEAR(p.z, 5.0, 1e-12);
        EXPECT_NEAR(std::fabs(n.normal().z), 1.0, 1e-12);
    }
    {
        Drawing d; // a line leaving the circle's plane
        d.add(new TsDbCircle(TsGePoint3d(0, 0, 5), TsGeVector3d(0, 0, 1), 2.0));
        // Starts at the circle's centre but rises to z = 8, so sharing one point with the plane is
        // not enough.
        d.line(0, 0, 5, 0, 0, 8);
        EXPECT_EQ(d.plane(p, n), 0);
    }
}

#include <tsdb/entities/TsDbAlignedDimension.h>
#include <tsme/SelectionSet.h>
#include <tsrn/TsEdSelection.h>

// A selection set's dimensions do not count: the plane is that of its curves.
TEST(CurveUtils, PlaneOfASelectionSetLeavesDimensionsOut)
{
    Drawing d;
    // Lies at z = 5 while both curves lie at z = 2; if it counted, the three would have no common
    // plane.
    d.add(new TsDbAlignedDimension(TsGePoint3d(0, 0, 5), TsGePoint3d(4, 0, 5), TsGePoint3d(2, 1, 5)));
    d.add(new TsDbCircle(TsGePoint3d(0, 0, 2), TsGeVector3d(0, 0, 1), 1));
    d.line(3, 0, 2, 3, 4, 2);
    // Takes the half-open range from..to in order of adding: 0 is the dimension, 1 the circle, 2
    // the line.
    auto selection = [&](std::size_t from, std::size_t to) {
        std::vector<TsDbObjectId> ids;
        for (std::size_t i = from; i < to; ++i) {
            TsDbObjectId id;
            EXPECT_EQ(tsdbGetObjectId(id, d.names[i].data()), Tsrn::eOk);
            ids.push_back(id);
        }
        return ids;
    };
    struct Case {
        const char* what;
        std::vector<TsDbObjectId> ids;
        int planarity;
    };
    for (const Case& c : {Case{"curves and a dimension", selection(0, 3), 1}, Case{"the dimension alone", selection(0, 1), 0},
                          Case{"the line alone", selection(2, 3), 2}}) {
        SCOPED_TRACE(c.what);
        tds_name ss{};
        ASSERT_EQ(tsrnMakeSelection(c.ids, ss), TSRT_NORM);
        TsGePoint3d p(9, 9, 9);
        TsGeVector3d n(9, 9, 9);
        EXPECT_EQ(KLVXCurveUtils::getPlane(SelectionSet(ss), p, n), c.planarity);
        if (c.planarity == 1) {
            EXPECT_NEAR(p.z, 2, 1e-9);
            EXPECT_NEAR(std::fabs(n.normal().z), 1, 1e-9);
        }
        tsedSSFree(ss);
    }
}
