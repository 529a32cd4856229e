// The bend of a plate about a line: volumes worked out by hand (the zone between radii
// radius - thickness and radius replaces a flat strip of the same neutral length), where
// the flange goes, the faces' annotations, what is refused, and the edge relation.
#include <gkr/api.h>
#include <gkr/warp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

FACE* asFace(ENTITY* e) { return e != nullptr && e->identity() == FACE_TYPE ? static_cast<FACE*>(e) : nullptr; }

constexpr double kPi = 3.14159265358979323846;

// A 100 x 20 x 2 plate centred at the origin: the bend line runs along y across its
// bottom face (z = -1) at x = 0.
struct Plate {
    BODY* body = nullptr;
    Plate() { EXPECT_TRUE(api_make_cuboid(100, 20, 2, body).ok()); }
    ~Plate()
    {
        api_clear_annotations();
        api_del_entity(body);
    }
    double volume() const
    {
        mass_props m;
        EXPECT_TRUE(api_body_mass_pr(body, m).ok());
        return m.volume;
    }
    int faces() const { return (int)body->entities(GK_FACE).size(); }
    FACE* face(const position& mid) const
    {
        for (ENTITY* e : body->entities(GK_FACE))
            if (same_point(static_cast<FACE*>(e)->bound().mid(), mid, 1e-6))
                return static_cast<FACE*>(e);
        return nullptr;
    }
    outcome bend(const unit_vector& dir, double radius, double angle, int centre, const position& region,
                 const position& root = position(0, 0, -1), const unit_vector& axis = unit_vector(0, 1, 0))
    {
        return api_bend_entity(body, root, axis, dir, radius, angle, -1.0, centre, 1, &region);
    }
};

const unit_vector kUp(0, 0, 1);
const unit_vector kDown(0, 0, -1);
const position kRight(50, 10, 1);
const position kLeft(-50, 10, 1);

TEST(Bend, PlateVolumesFollowTheNeutralSurface)
{
    struct Case {
        const char* name;
        unit_vector dir;
        double radius, angle;
        int centre;
        position region;
        double volume;
    } cases[] = {
        // inner radius 8, outer 10 over a quarter turn: 4000 - 20 x (pi/2) x 2^2 / 2
        {"up 90 about radius 10", kUp, 10, kPi / 2, 0, kRight, 4000 - 20 * kPi},
        // the other way the plate lies outside the neutral surface: radii 10 to 12
        {"down 90 about radius 10", kDown, 10, kPi / 2, 0, kLeft, 4000 + 20 * kPi},
        // both sides by 45 each: the same zone volume in two halves
        {"both sides 90 about radius 10", kUp, 10, kPi / 2, 1, kRight, 4000 - 20 * kPi},
        // a hairpin: the flange comes back above the plate, clear of it
        {"up 180 about radius 10", kUp, 10, kPi, 0, kRight, 4000 - 40 * kPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plate p;
        position regions[2] = {c.region, kLeft};
        outcome r = api_bend_entity(p.body, position(0, 0, -1), unit_vector(0, 1, 0), c.dir, c.radius, c.angle, -1.0,
                                    c.centre, c.centre ? 2 : 1, regions);
        ASSERT_TRUE(r.ok()) << r.error_number();
        EXPECT_NEAR(p.volume(), c.volume, 1e-4);
        EXPECT_EQ(p.body->entities(GK_LUMP).size(), 1u);
    }
}

TEST(Bend, FlangeIsTurnedAboutTheBendAxis)
{
    Plate p;
    FACE* end = p.face({50, 0, 0});
    ASSERT_NE(end, nullptr);
    ASSERT_TRUE(p.bend(kUp, 10, kPi / 2, 0, kRight).ok());
    // The axis runs at x = 0, z = 9; the flange's outer face lies at x = 10 and rises
    // from z = 9 by what is left of the plate beyond the zone (50 - 5 pi).
    const box b = p.body->bound();
    EXPECT_NEAR(b.high().x(), 10, 1e-6);
    EXPECT_NEAR(b.high().z(), 9 + 50 - 5 * kPi, 1e-6);
    EXPECT_NEAR(b.low().x(), -50, 1e-6);
    // The end face lives on where the flange took it.
    EXPECT_FALSE(end->is_deleted());
    EXPECT_NEAR(end->bound().mid().z(), 9 + 50 - 5 * kPi, 1e-6);
    EXPECT_NEAR(end->bound().mid().x(), 9, 1e-6);
}

TEST(Bend, AnnotationsPairZoneFacesWithTheMovedFaces)
{
    Plate p;
    FACE* top = p.face({0, 0, 1});
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(p.bend(kUp, 10, kPi / 2, 0, kRight).ok());
    ENTITY_LIST found;
    api_find_annotations(found, WARP_ANNO_FACE_TYPE);
    // The top, bottom and both side faces crossed the zone.
    ASSERT_EQ(found.count(), 4);
    int cylinders = 0, with_moved = 0;
    for (int i = 0; i < found.count(); ++i) {
        auto* a = static_cast<ANNOTATION*>(found[i]);
        FACE* zone = asFace(a->member(0));
        ASSERT_NE(zone, nullptr);
        EXPECT_NE(zone, top) << "the unbent part of a face keeps its entity outside the zone";
        if (std::string(zone->geometry()->equation().type_name()) == "cone")
            ++cylinders;
        if (FACE* moved = asFace(a->member(1))) {
            ++with_moved;
            EXPECT_NE(moved, zone);
            EXPECT_NE(moved, top);
        }
    }
    // Top and bottom become cylinders and keep a flat face beyond the zone; the side
    // faces stay planes and merge with their flat parts into one face each.
    EXPECT_EQ(cylinders, 2);
    EXPECT_EQ(with_moved, 2);
    EXPECT_FALSE(top->is_deleted());
    EXPECT_EQ(p.faces(), 10);
    api_clear_annotations();
    ENTITY_LIST left;
    api_find_annotations(left, WARP_ANNO_FACE_TYPE);
    EXPECT_EQ(left.count(), 0);
}

TEST(Bend, RefusedBendsLeaveTheBodyAsItWas)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double radius, angle;
        unit_vector axis;
        position region;
        int error;
    } cases[] = {
        {"radius 0", 0, kPi / 2, unit_vector(0, 1, 0), kRight, GKR_BAD_ARGUMENT},
        {"negative radius", -5, kPi / 2, unit_vector(0, 1, 0), kRight, GKR_BAD_ARGUMENT},
        {"angle 0", 10, 0, unit_vector(0, 1, 0), kRight, GKR_BAD_ARGUMENT},
        {"angle NaN", 10, nan, unit_vector(0, 1, 0), kRight, GKR_BAD_ARGUMENT},
        {"more than a turn", 10, 7, unit_vector(0, 1, 0), kRight, GKR_BAD_ARGUMENT},
        {"axis along the direction", 10, kPi / 2, unit_vector(0, 0, 1), kRight, GKR_BAD_ARGUMENT},
        // inner radius -1: the plate would pass through the axis
        {"radius below the thickness", 1, kPi / 2, unit_vector(0, 1, 0), kRight, GKR_GEOMETRY_FAILED},
        // a whole turn lays the flange back over the plate
        {"full turn runs into the plate", 5, 2 * kPi, unit_vector(0, 1, 0), kRight, GKR_GEOMETRY_FAILED},
        // the zone (20 pi long) runs past the plate's end
        {"zone past the end", 40, kPi / 2, unit_vector(0, 1, 0), kRight, GKR_NOT_SUPPORTED},
        {"region point off the plate", 10, kPi / 2, unit_vector(0, 1, 0), position(50, 40, 0), GKR_GEOMETRY_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plate p;
        FACE* top = p.face({0, 0, 1});
        outcome r = p.bend(kUp, c.radius, c.angle, 0, c.region, position(0, 0, -1), c.axis);
        EXPECT_EQ(r.error_number(), c.error);
        EXPECT_NEAR(p.volume(), 4000, 1e-6);
        EXPECT_EQ(p.faces(), 6);
        EXPECT_FALSE(top->is_deleted());
    }
}

TEST(Bend, ZoneThatIsNoPrismIsNotSupported)
{
    Plate p;
    BODY* hole = nullptr;
    ASSERT_TRUE(api_make_frustum(4, 2, 2, 2, hole).ok());
    ASSERT_TRUE(api_apply_transf(hole, translate_transf(vector(5, 0, -2))).ok());
    ASSERT_TRUE(api_subtract(hole, p.body).ok());
    const double before = p.volume();
    EXPECT_EQ(p.bend(kUp, 10, kPi / 2, 0, kRight).error_number(), GKR_NOT_SUPPORTED);
    EXPECT_NEAR(p.volume(), before, 1e-6);
}

TEST(Bend, RegionPointsChooseTheLumps)
{
    // Two plates side by side along the axis; only the one holding the point bends.
    Plate p;
    BODY* other = nullptr;
    ASSERT_TRUE(api_make_cuboid(100, 20, 2, other).ok());
    ASSERT_TRUE(api_apply_transf(other, translate_transf(vector(0, 30, 0))).ok());
    ASSERT_TRUE(api_unite(other, p.body).ok());
    ASSERT_EQ(p.body->entities(GK_LUMP).size(), 2u);
    ASSERT_TRUE(p.bend(kUp, 10, kPi / 2, 0, kRight, position(0, 15, -1)).ok());
    EXPECT_NEAR(p.volume(), 8000 - 20 * kPi, 1e-4);
    EXPECT_NEAR(p.body->bound().high().z(), 9 + 50 - 5 * kPi, 1e-6);
    // the other plate still lies flat: its end face is where it was
    EXPECT_NE(p.face({50, 30, 0}), nullptr);
}

TEST(EdgeRelation, CrossingsAlongTheEdgeOrMissing)
{
    Plate p;
    EDGE* across = nullptr;
    ASSERT_TRUE(api_mk_ed_line(position(0, -20, -1), position(0, 20, -1), across).ok());
    edge_entity_rel rel;
    ASSERT_TRUE(api_edent_rel(across, p.body, rel).ok());
    EXPECT_EQ(rel.code, 0);
    ASSERT_GE(rel.crossings.size(), 2u);
    EXPECT_NEAR(rel.crossings.front().y(), -10, 1e-6);
    EXPECT_NEAR(rel.crossings.back().y(), 10, 1e-6);

    EDGE* away = nullptr;
    ASSERT_TRUE(api_mk_ed_line(position(0, 40, 0), position(10, 40, 0), away).ok());
    ASSERT_TRUE(api_edent_rel(away, p.body, rel).ok());
    EXPECT_EQ(rel.code, 1);
    EXPECT_TRUE(rel.crossings.empty());
    EXPECT_EQ(api_edent_rel(nullptr, p.body, rel).error_number(), GKR_NULL_ARGUMENT);
    api_del_entity(across->body());
    api_del_entity(away->body());
}

} // namespace
