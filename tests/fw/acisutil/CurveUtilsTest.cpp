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

struct Drawing {
    TsDbDatabase db;
    std::vector<std::array<std::intptr_t, 2>> names;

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
        EXPECT_EQ(p, TsGePoint3d(1, 1, 0));
        EXPECT_NEAR(std::fabs(n.z), 2.0, 1e-12); // not of unit length
        EXPECT_NEAR(n.x, 0.0, 1e-12);
    }
    {
        Drawing d; // three collinear lines
        d.line(0, 0, 0, 1, 1, 1);
        d.line(1, 1, 1, 2, 2, 2);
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
        d.line(0, 0, 5, 0, 0, 8);
        EXPECT_EQ(d.plane(p, n), 0);
    }
}
