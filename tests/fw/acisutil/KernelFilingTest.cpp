// Kernel values written to the drawing filer and read back, and damaged records.
#include "acisutil/FwKernelFiling.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace FwAcisUtil;

namespace {

// Writes kernel shapes to a drawing filer, goes back to its start and reads them again, comparing
// values, status and, for lines and B-spline curves, the bytes of a second write. A reader has to
// take the values in the order they were written, so some tests file a record value by value to
// pin that order. Rewinding must come between writing and reading.
void rewind(TsDbDwgFiler& f) { f.seek(0); }

// A B-spline curve through the kernel: degree 2, four control points.
intcurve* makeCurve(bool rational)
{
    const position pts[] = {position(0, 0, 0), position(1, 2, 0), position(3, 2, 0), position(4, 0, 1)};
    const double weights[] = {1.0, 0.5, 2.0, 1.0};
    // Four control points of degree 2 need 4 + 2 + 1 = 7 knots. The ends are repeated three times,
    // so the curve starts and ends on its outer control points.
    const double knots[] = {0, 0, 0, 0.5, 1, 1, 1};
    EDGE* edge = nullptr;
    if (!api_mk_ed_int_ctrlpts(2, rational, 0, 0, 4, pts, rational ? weights : nullptr, resabs, 7, knots,
                               bs3_curve_knottol(), edge)
             .ok())
        return nullptr;
    // The caller owns the copy; the edge and its own geometry are deleted next.
    auto* c = static_cast<intcurve*>(edge->geometry()->equation().make_copy());
    api_del_entity(edge);
    return c;
}

} // namespace

TEST(KernelFiling, StraightKeepsItsDirectionAsFiledAndItsScale)
{
    TsDbDwgFiler f;
    writePosition(position(1, 2, 3), &f);
    writeVector(vector(0, 0, 2), &f); // not of unit length
    f.writeDouble(2.5);
    rewind(f);
    straight s;
    readStraightFromFiler(s, &f);
    ASSERT_EQ(f.filerStatus(), Tsrn::eOk);
    EXPECT_TRUE(same_point(s.root_point, position(1, 2, 3)));
    // The filed length 2 survives reading. A reader that normalised here would also break the byte
    // comparison below.
    EXPECT_DOUBLE_EQ(s.direction.z(), 2.0);
    EXPECT_DOUBLE_EQ(s.param_scale, 2.5);

    TsDbDwgFiler g;
    writeStraightToFiler(s, &g);
    EXPECT_EQ(g.buffer(), f.buffer());
}

TEST(KernelFiling, SphereAndTorusNormaliseTheirDirectionsAndKeepTheReversedFlag)
{
    // Both values are tried, so a flag that was dropped and left at its default would show in one
    // of them.
    for (const bool reversed : {false, true}) {
        sphere s(position(1, 1, 1), 3.0);
        s.reverse_v = reversed;
        TsDbDwgFiler f;
        writeSphere(s, &f);
        rewind(f);
        sphere back;
        readSphere(back, &f);
        EXPECT_EQ(f.filerStatus(), Tsrn::eOk);
        // Reading must use up exactly what was written, or whatever follows in a drawing would be
        // read from the wrong place.
        EXPECT_TRUE(f.atEnd());
        EXPECT_EQ(back.reverse_v, reversed);
        EXPECT_DOUBLE_EQ(back.radius, 3.0);

        torus t(position(0, 0, 1), unit_vector(0, 0, 1), 5.0, 1.0);
        t.reverse_v = reversed;
        TsDbDwgFiler g;
        writeTorus(t, &g);
        rewind(g);
        torus tb;
        readTorus(tb, &g);
        EXPECT_EQ(tb.reverse_v, reversed);
        EXPECT_DOUBLE_EQ(tb.major_radius, 5.0);
        EXPECT_DOUBLE_EQ(tb.minor_radius, 1.0);
    }
    // A direction filed with length 2 comes back of unit length.
    TsDbDwgFiler f;
    // A sphere's record: centre, radius, the two directions, then one byte for the reversed flag.
    writePosition(position(0, 0, 0), &f);
    f.writeDouble(1.0);
    writeVector(vector(2, 0, 0), &f);
    writeVector(vector(0, 0, 4), &f);
    f.writeUInt8(1);
    rewind(f);
    sphere s;
    readSphere(s, &f);
    EXPECT_DOUBLE_EQ(s.uv_oridir.x(), 1.0);
    EXPECT_DOUBLE_EQ(s.pole_dir.z(), 1.0);
}

TEST(KernelFiling, ParameterRangeIsWrittenStartFirst)
{
    const double range[2] = {-1.5, 4.0};
    TsDbDwgFiler f;
    writeInterval(range, &f);
    rewind(f);
    double first = 0;
    // Reading one plain double checks the order itself; a swap made by both writer and reader
    // would pass the round trip.
    f.readDouble(&first);
    EXPECT_DOUBLE_EQ(first, -1.5);
    rewind(f);
    double back[2] = {0, 0};
    readInterval(back, &f);
    EXPECT_DOUBLE_EQ(back[1], 4.0);
}

TEST(KernelFiling, BsplineCurveRoundTripsWithWeightsOnlyWhenRational)
{
    std::size_t sizes[2] = {0, 0};
    for (const bool rational : {false, true}) {
        SCOPED_TRACE(rational ? "rational" : "polynomial");
        std::unique_ptr<intcurve> c(makeCurve(rational));
        ASSERT_NE(c, nullptr);
        TsDbDwgFiler f;
        writeIntcurve(*c, &f);
        // The bool serves as index: 0 is the polynomial record, 1 the rational one.
        sizes[rational] = f.size();
        rewind(f);
        intcurve* back = nullptr;
        readIntcurve(back, &f);
        ASSERT_NE(back, nullptr);
        std::unique_ptr<intcurve> owned(back);
        EXPECT_TRUE(f.atEnd());
        // Samples both ends and one point on either side of the inner knot at 0.5.
        for (double t : {0.0, 0.3, 0.75, 1.0})
            EXPECT_TRUE(same_point(back->eval_position(t), c->eval_position(t), 1e-9)) << t;
        // Written again, the record is the same.
        TsDbDwgFiler g;
        writeIntcurve(*back, &g);
        EXPECT_EQ(g.buffer(), f.buffer());
    }
    EXPECT_EQ(sizes[1] - sizes[0], 4 * sizeof(double)); // one weight per control point
}

TEST(KernelFiling, DamagedBsplineRecordGivesNoCurveAndAnError)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        int degree, n;
        double x0;
        // The knot count the record claims; the intact curve would have 7.
        int k;
    } cases[] = {
        {"negative count", 2, -4, 0.0, 7},
        {"huge count", 2, 0x7fffffff, 0.0, 7},
        {"degree zero", 0, 4, 0.0, 7},
        {"control point not a number", 2, 4, nan, 7},
        {"knot count too small", 2, 4, 0.0, 1},
        {"record cut short", 2, 4, 0.0, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsDbDwgFiler f;
        // Same layout as a written curve: degree, three flags, point count, points, knot count,
        // knots.
        f.writeInt32(c.degree);
        f.writeBool(false);
        f.writeBool(false);
        f.writeBool(false);
        f.writeInt32(c.n);
        // Four points and seven knots are written whatever the counts claim, so a claim of 99
        // knots runs past the end of the record.
        for (int i = 0; i < 4; ++i)
            writePosition(position(i == 0 ? c.x0 : i, i % 2, 0), &f);
        f.writeInt32(c.k);
        for (double t : {0.0, 0.0, 0.0, 0.5, 1.0, 1.0, 1.0})
            f.writeDouble(t);
        rewind(f);
        // A non-null marker that is never followed; finding null afterwards proves that the reader
        // sets the output on failure too.
        intcurve* back = reinterpret_cast<intcurve*>(1);
        readIntcurve(back, &f);
        EXPECT_EQ(back, nullptr);
        EXPECT_NE(f.filerStatus(), Tsrn::eOk);
    }
}
