// Offsets of planar wires of lines and arcs: where the offset lies, how corners are
// closed, and the offsets that are refused.
#include <gkr/api.h>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

BODY* polyline(const std::vector<position>& pts)
{
    BODY* w = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, (int)pts.size(), pts.data(), w).ok());
    return w;
}

// The wire's vertex positions in coedge order (the last coedge's end too when open).
std::vector<position> corners(BODY* w)
{
    std::vector<position> out;
    WIRE* wire = static_cast<WIRE*>(w->entities(GK_WIRE).front());
    for (COEDGE* c : wire->coedges()) out.push_back(c->start()->coords());
    COEDGE* last = wire->coedges().back();
    if (last->next() == nullptr) out.push_back(last->end()->coords());
    return out;
}

void expectPoints(const std::vector<position>& got, const std::vector<position>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(same_point(got[i], want[i], 1e-6))
            << i << ": (" << got[i].x() << ", " << got[i].y() << ") want (" << want[i].x() << ", " << want[i].y() << ")";
}

} // namespace

TEST(OffsetPlanarWire, LinesMoveToTheRightOfTheirDirectionAndCornersMeet)
{
    // An L from (0,10) down to (0,0) and on to (10,0); with normal +z the right-hand
    // side is outside the L.
    BODY* l = polyline({{0, 10, 0}, {0, 0, 0}, {10, 0, 0}});
    BODY* out = nullptr;
    ASSERT_TRUE(api_offset_planar_wire(l, 1.0, unit_vector(0, 0, 1), 2, out).ok());
    expectPoints(corners(out), {{-1, 10, 0}, {-1, -1, 0}, {10, -1, 0}});
    api_del_entity(out);
    // The other normal puts it inside: the corner is trimmed back.
    ASSERT_TRUE(api_offset_planar_wire(l, 1.0, unit_vector(0, 0, -1), 2, out).ok());
    expectPoints(corners(out), {{1, 10, 0}, {1, 1, 0}, {10, 1, 0}});
    api_del_entity(out);
    api_del_entity(l);
}

TEST(OffsetPlanarWire, ArcsChangeRadiusAndAClosedSquareGrows)
{
    // A half circle of radius 5 about the origin from (5,0) to (-5,0), counter-clockwise,
    // then a line back down to (-5,-5).
    EDGE* arc = nullptr;
    ASSERT_TRUE(api_curve_arc(position(0, 0, 0), 5, 0, kPi, arc).ok());
    EDGE* line = nullptr;
    ASSERT_TRUE(api_curve_line(position(-5, 0, 0), position(-5, -5, 0), line).ok());
    EDGE* edges[] = {arc, line};
    BODY* w = nullptr;
    ASSERT_TRUE(api_make_ewire(2, edges, w).ok());
    BODY* out = nullptr;
    // Right of a counter-clockwise arc is outwards: radius 7; the line moves to x = -7.
    ASSERT_TRUE(api_offset_planar_wire(w, 2.0, unit_vector(0, 0, 1), 2, out).ok());
    expectPoints(corners(out), {{7, 0, 0}, {-7, 0, 0}, {-7, -5, 0}});
    api_del_entity(out);
    // Inwards by 2: radius 3.
    ASSERT_TRUE(api_offset_planar_wire(w, 2.0, unit_vector(0, 0, -1), 2, out).ok());
    expectPoints(corners(out), {{3, 0, 0}, {-3, 0, 0}, {-3, -5, 0}});
    api_del_entity(out);
    // Inwards by 6 the arc would vanish: refused, nothing made.
    EXPECT_FALSE(api_offset_planar_wire(w, 6.0, unit_vector(0, 0, -1), 2, out).ok());
    EXPECT_EQ(out, nullptr);
    for (BODY* b : {w, arc->body(), line->body()}) api_del_entity(b);

    // A closed counter-clockwise square of side 10 offset to the right (outwards) by 1.
    BODY* sq = polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
    ASSERT_TRUE(api_offset_planar_wire(sq, 1.0, unit_vector(0, 0, 1), 2, out).ok());
    ASSERT_TRUE(api_cover_wires(out).ok());
    double a = 0, acc = 0;
    ASSERT_TRUE(api_ent_area(out, 1e-6, a, acc).ok());
    EXPECT_NEAR(a, 144.0, 1e-6);
    api_del_entity(out);
    api_del_entity(sq);
}

TEST(OffsetPlanarWire, RefusesWhatItCannotOffsetAndLeavesTheWire)
{
    // The short middle segment of a hairpin turns round when offset inwards (normal -z)
    // by more than half its length.
    BODY* z = polyline({{0, 0, 0}, {10, 0, 0}, {10, 0.5, 0}, {0, 0.5, 0}});
    BODY* l = polyline({{0, 0, 0}, {10, 0, 0}});
    struct Case {
        const char* name;
        BODY* wire;
        double distance;
        int gap;
        vector normal;
    } cases[] = {
        {"segment turns round", z, 3.0, 2, vector(0, 0, -1)},
        {"zero distance", l, 0.0, 2, vector(0, 0, 1)},
        {"NaN distance", l, std::numeric_limits<double>::quiet_NaN(), 2, vector(0, 0, 1)},
        {"other gap type", l, 1.0, 0, vector(0, 0, 1)},
        {"wire off the plane of the normal", z, 0.1, 2, vector(0, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BODY* out = nullptr;
        EXPECT_FALSE(api_offset_planar_wire(c.wire, c.distance, normalise(c.normal), c.gap, out).ok());
        EXPECT_EQ(out, nullptr);
    }
    BODY* none = nullptr;
    EXPECT_FALSE(api_offset_planar_wire(nullptr, 1.0, unit_vector(0, 0, 1), 2, none).ok());
    // The hairpin still offsets inwards by a distance its short segment allows.
    BODY* out = nullptr;
    ASSERT_TRUE(api_offset_planar_wire(z, 0.2, unit_vector(0, 0, -1), 2, out).ok());
    expectPoints(corners(out), {{0, 0.2, 0}, {9.8, 0.2, 0}, {9.8, 0.3, 0}, {0, 0.3, 0}});
    api_del_entity(out);
    api_del_entity(z);
    api_del_entity(l);
}
