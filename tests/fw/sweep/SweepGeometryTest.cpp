// The kernel routines under the sweep's tool body: the path check of the parallel
// method, the restart of a closed path at the middle of its first edge, the path
// point nearest a position, the disc that covers a body, and the naming rules of
// swept faces.
#include "depid/ATTRIB_STAG.h"
#include "feature/sweeploft/FwSweepGeometry.h"
#include "feature/sweeploft/FwSweptFaceNaming.h"

#include <gkr/api.h>
#include <gkr/geom_queries.h>
#include <gkr/sheets.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A disc facing along +x: the profile of a sweep that starts along +x.
FACE* profileFace()
{
    FACE* face = nullptr;
    EXPECT_TRUE(api_make_planar_disk(position(0, 0, 0), unit_vector(1, 0, 0), 1, face).ok());
    return face;
}

BODY* wireOfEdges(std::vector<EDGE*> edges)
{
    BODY* wire = nullptr;
    EXPECT_TRUE(api_make_ewire(static_cast<int>(edges.size()), edges.data(), wire).ok());
    for (EDGE* e : edges)
        api_del_entity(e->body());
    return wire;
}

EDGE* arc(const position& centre, const unit_vector& normal, const vector& major, double from, double to)
{
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_ellipse(centre, normal, major, 1, from, to, e).ok());
    return e;
}

EDGE* line(const position& a, const position& b)
{
    EDGE* e = nullptr;
    EXPECT_TRUE(api_curve_line(a, b, e).ok());
    return e;
}

COEDGE* firstCoedge(BODY* wire)
{
    ENTITY_LIST coedges;
    api_get_coedges(wire, coedges);
    return coedges.count() > 0 ? static_cast<COEDGE*>(coedges[0]) : nullptr;
}

double wireLength(BODY* wire)
{
    ENTITY_LIST edges;
    api_get_edges(wire, edges);
    double total = 0;
    for (ENTITY* e = edges.first(); e != nullptr; e = edges.next())
        total += static_cast<EDGE*>(e)->length();
    return total;
}

TEST(SweepGeometry, ParallelPathCheck)
{
    struct Case {
        const char* name;
        BODY* wire;
        int status;
    } const cases[] = {
        {"a straight path", wireOfEdges({line({0, 0, 0}, {10, 0, 0})}), 0},
        {"a full circle", wireOfEdges({arc({0, 5, 0}, {0, 0, 1}, {0, -5, 0}, 0, 2 * kPi)}), 5108},
        // Its tangents lie in the profile's plane all along.
        {"an arc in a plane parallel to the profile", wireOfEdges({arc({0, 0, 0}, {1, 0, 0}, {0, 5, 0}, 0, kPi / 2)}),
         5106},
        // It leaves along +x and comes back along -x.
        {"a half circle back across the profile plane", wireOfEdges({arc({0, 5, 0}, {0, 0, 1}, {0, -5, 0}, 0, kPi)}),
         5106},
        {"a corner that turns back", wireOfEdges({line({0, 0, 0}, {10, 0, 0}), line({10, 0, 0}, {5, 5, 0})}), 5107},
        {"a corner that goes on", wireOfEdges({line({0, 0, 0}, {10, 0, 0}), line({10, 0, 0}, {15, 5, 0})}), 0},
    };
    FACE* face = profileFace();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FwSweep::checkParallelSweepPath(face, firstCoedge(c.wire)), Fw::Status(c.status));
        api_del_entity(c.wire);
    }
    // The profile must be planar; without a path there is nothing to check.
    EXPECT_EQ(FwSweep::checkParallelSweepPath(face, nullptr), Fw::eOk);
    EXPECT_EQ(FwSweep::checkParallelSweepPath(nullptr, nullptr), Fw::eGenericError);
    api_del_entity(get_owning_body(face));
}

TEST(SweepGeometry, AClosedWireRestartsAtTheMiddleOfItsFirstEdge)
{
    const position square[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    BODY* wire = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 5, square, wire).ok());
    const double before = wireLength(wire);
    ASSERT_EQ(FwSweep::restartClosedWireAtMidpoint(wire), Fw::eOk);
    COEDGE* first = firstCoedge(wire);
    ASSERT_NE(first, nullptr);
    EXPECT_LT((first->start()->coords() - position(5, 0, 0)).len(), 1e-9);
    EXPECT_LT((coedge_start_dir(first) - unit_vector(1, 0, 0)).len(), 1e-9);
    EXPECT_NEAR(wireLength(wire), before, 1e-9);
    ENTITY_LIST edges;
    api_get_edges(wire, edges);
    EXPECT_EQ(edges.count(), 5); // the first edge in two halves
    api_del_entity(wire);

    // A closed circle keeps its length, begun half way round.
    BODY* circle = wireOfEdges({arc({0, 0, 0}, {0, 0, 1}, {5, 0, 0}, 0, 2 * kPi)});
    ASSERT_EQ(FwSweep::restartClosedWireAtMidpoint(circle), Fw::eOk);
    EXPECT_NEAR(wireLength(circle), 10 * kPi, 1e-9);
    EXPECT_LT((firstCoedge(circle)->start()->coords() - position(-5, 0, 0)).len(), 1e-9);
    api_del_entity(circle);

    // An open wire stays as it was.
    const position open[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    BODY* chain = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 3, open, chain).ok());
    BODY* same = chain;
    EXPECT_EQ(FwSweep::restartClosedWireAtMidpoint(chain), Fw::eGenericError);
    EXPECT_EQ(chain, same);
    EXPECT_NEAR(wireLength(chain), 20, 1e-9);
    api_del_entity(chain);
}

TEST(SweepGeometry, ClosestPathPointAndItsDirection)
{
    BODY* wire = wireOfEdges({line({0, 0, 0}, {10, 0, 0}), line({10, 0, 0}, {10, 10, 0})});
    position at;
    unit_vector dir;
    ASSERT_EQ(FwSweep::closestPointOnPathWire(wire, position(4, 3, 0), at, dir), Fw::eOk);
    EXPECT_LT((at - position(4, 0, 0)).len(), 1e-9);
    EXPECT_LT((dir - unit_vector(1, 0, 0)).len(), 1e-9);
    ASSERT_EQ(FwSweep::closestPointOnPathWire(wire, position(12, 7, 0), at, dir), Fw::eOk);
    EXPECT_LT((at - position(10, 7, 0)).len(), 1e-9);
    EXPECT_LT((dir - unit_vector(0, 1, 0)).len(), 1e-9);
    // No edge has the foot of a point beyond its end.
    BODY* single = wireOfEdges({line({0, 0, 0}, {10, 0, 0})});
    EXPECT_EQ(FwSweep::closestPointOnPathWire(single, position(20, 1, 0), at, dir), Fw::eGenericError);
    api_del_entity(wire);
    api_del_entity(single);
}

TEST(SweepGeometry, ThePlaneDiskCoversTheBodyAndCutsItsSide)
{
    BODY* box = nullptr;
    ASSERT_TRUE(api_make_cuboid(4, 2, 2, box).ok());
    BODY* disk = nullptr;
    ASSERT_TRUE(FwSweep::makePlaneDiskBody(plane(position(0, 0, 0), unit_vector(0, 0, 1)), box, disk).ok());
    ASSERT_NE(disk, nullptr);
    double area = 0, accuracy = 0;
    ASSERT_TRUE(api_ent_area(disk, 1e-6, area, accuracy).ok());
    // The corners project to (+-2, +-1): the radius 1.2 * sqrt(5).
    EXPECT_NEAR(area, kPi * 1.44 * 5, 1e-3);
    api_del_entity(disk);

    for (int side : {0, 1}) {
        BODY* copy = nullptr;
        ASSERT_TRUE(api_copy_body(box, copy).ok());
        ASSERT_EQ(FwSweep::cutBodyByPlaneSide(plane(position(1, 0, 0), unit_vector(1, 0, 0)), copy, side), Fw::eOk);
        mass_props m;
        ASSERT_TRUE(api_body_mass_pr(copy, m).ok());
        EXPECT_NEAR(m.volume, side == 0 ? 12 : 4, 1e-9) << side;
        api_del_entity(copy);
    }
    api_del_entity(box);
}

// Faces of a box named by the pass: runs of one are named, runs of three are not.
TEST(SweptFaceNaming, RunsOfOneAreNamedAndOddRunsFail)
{
    BODY* box = nullptr;
    ASSERT_TRUE(api_make_cuboid(2, 2, 2, box).ok());
    ENTITY_LIST list;
    api_get_faces(box, list);
    ASSERT_EQ(list.count(), 6);
    std::vector<FACE*> faces;
    for (ENTITY* e = list.first(); e != nullptr; e = list.next())
        faces.push_back(static_cast<FACE*>(e));
    std::vector<FwSweep::FaceToName> records = {
        {2, 7, faces[0]}, {1, 7, faces[1]}, {1, 9, faces[2]}, {1, 9, faces[3]}, {1, 9, faces[4]}};
    std::vector<std::int32_t> used;
    const DbRef__TsFwFeature none;
    EXPECT_EQ(FwSweep::nameSweptFaces(records, none, used), Fw::eGenericError);
    auto nameOf = [](FACE* f) -> long {
        const auto* tag = static_cast<const ATTRIB_STAG*>(find_attrib(f->geometry(), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE));
        return tag != nullptr ? tag->featureId().surfaceId() : -1;
    };
    EXPECT_EQ(nameOf(faces[0]), 2 * 65536 + 7);
    EXPECT_EQ(nameOf(faces[1]), 1 * 65536 + 7);
    for (int i : {2, 3, 4})
        EXPECT_EQ(nameOf(faces[i]), -1) << i;
    // An id is given once in a pass, and a named face is not named again.
    EXPECT_EQ(FwSweep::tagFaceWithId(faces[5], none, used, 2 * 65536 + 7), Fw::eGenericError);
    EXPECT_EQ(nameOf(faces[5]), -1);
    EXPECT_EQ(FwSweep::tagFaceWithId(faces[0], none, used, 99), Fw::eGenericError);
    // Two faces of one name where neither has a neighbour a level up stay unnamed.
    EXPECT_EQ(FwSweep::namePair(5, 3, faces[2], faces[3], none, used), Fw::eGenericError);
    EXPECT_EQ(nameOf(faces[2]), -1);
    EXPECT_EQ(nameOf(faces[3]), -1);
    api_del_entity(box);
}

// Two faces of one name beside a face named one level up: the one touching it
// keeps the name, the other takes its own named neighbour's level plus one.
TEST(SweptFaceNaming, ThePairRuleUsesTheNamedNeighbours)
{
    for (bool topFirst : {false, true}) {
        SCOPED_TRACE(topFirst ? "top first" : "top second");
        BODY* body = nullptr;
        ASSERT_TRUE(api_make_cuboid(2, 2, 2, body).ok());
        auto faceAt = [&](const position& centre) -> FACE* {
            for (ENTITY* e : body->entities(GK_FACE)) {
                const box b = static_cast<FACE*>(e)->bound();
                if ((b.low() + 0.5 * (b.high() - b.low()) - centre).len() < 1e-9)
                    return static_cast<FACE*>(e);
            }
            return nullptr;
        };
        FACE* plusX = faceAt({1, 0, 0});
        FACE* minusX = faceAt({-1, 0, 0});
        FACE* top = faceAt({0, 0, 1});
        FACE* bottom = faceAt({0, 0, -1});
        ASSERT_TRUE(plusX && minusX && top && bottom);
        std::vector<std::int32_t> used;
        const DbRef__TsFwFeature none;
        ASSERT_EQ(FwSweep::tagFaceWithName(2, plusX, 5, none, used), Fw::eOk);
        ASSERT_EQ(FwSweep::tagFaceWithName(4, bottom, 5, none, used), Fw::eOk);
        auto nameOf = [](FACE* f) -> long {
            const auto* tag =
                static_cast<const ATTRIB_STAG*>(find_attrib(f->geometry(), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE));
            return tag != nullptr ? tag->featureId().surfaceId() : -1;
        };
        // Either order of the two gives the same names.
        EXPECT_EQ(topFirst ? FwSweep::namePair(1, 5, top, minusX, none, used)
                           : FwSweep::namePair(1, 5, minusX, top, none, used),
                  Fw::eOk);
        EXPECT_EQ(nameOf(top), 1 * 65536 + 5);
        EXPECT_EQ(nameOf(minusX), 5 * 65536 + 5);
        api_del_entity(body);
    }
}

} // namespace
