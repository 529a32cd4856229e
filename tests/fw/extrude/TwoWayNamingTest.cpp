// Names of the faces of tool bodies swept both ways: the faces the second sweep
// adds take the names of their neighbours from the first, passed on once.
#include "depid/ATTRIB_STAG.h"
#include "feature/extrude/FwTwoWayNaming.h"

#include <gkr/annotation.h>
#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/sweep.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

ATTRIB_STAG* stagOf(FACE* f)
{
    return static_cast<ATTRIB_STAG*>(find_attrib(f->geometry(), get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()));
}
long idOf(FACE* f)
{
    const ATTRIB_STAG* s = stagOf(f);
    return s != nullptr ? s->featureId().surfaceId() : LONG_MIN;
}
void name(FACE* f, long id)
{
    new ATTRIB_STAG(f->geometry(), TsFwParentFeatureIdList(), DbRef__TsFwFeature(), static_cast<int>(id));
}

std::vector<FACE*> facesOf(BODY* body)
{
    ENTITY_LIST list;
    api_get_faces(body, list);
    std::vector<FACE*> out;
    for (ENTITY* e = list.first(); e != nullptr; e = list.next())
        out.push_back(static_cast<FACE*>(e));
    return out;
}

// The planar face of the body with the outward normal whose box is centred on mid.
FACE* faceAt(BODY* body, const unit_vector& n, const position& mid)
{
    for (FACE* f : facesOf(body)) {
        const surface& s = f->geometry()->equation();
        if (s.type() != plane_type)
            continue;
        unit_vector normal = static_cast<const plane&>(s).normal;
        if (f->sense() == REVERSED)
            normal = -normal;
        const box b = f->bound();
        const position c = b.low() + 0.5 * (b.high() - b.low());
        if ((normal - n).len() < 1e-9 && (c - mid).len() < 1e-6)
            return f;
    }
    return nullptr;
}

// The face whose box is centred nearest to mid.
FACE* faceNear(BODY* body, const position& mid)
{
    FACE* best = nullptr;
    double bestDistance = 0.3;
    for (FACE* f : facesOf(body)) {
        const box b = f->bound();
        const double d = (b.low() + 0.5 * (b.high() - b.low()) - mid).len();
        if (d < bestDistance) {
            best = f;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

// A 4 x 2 rectangle swept 1 up under a draft, its faces named as the
// labelling names them (start 0, end 1, the sides 0x10000 | segment), then its
// start face swept 1 down (the draft tapers the other way, so the sides stay
// apart): every side below takes the name of the side above it, passed on
// once, and the new start face is named 0.
TEST(TwoWayNaming, TheSecondSweepsSidesTakeTheirNamesFromTheFirstsSides)
{
    const position corners[] = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}, {0, 0, 0}};
    BODY* body = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 5, corners, body).ok());
    ASSERT_TRUE(api_cover_wires(body).ok());
    FACE* sheet = facesOf(body).front();
    sweep_options drafted;
    drafted.set_draft_angle(M_PI / 36);
    ASSERT_TRUE(api_sweep_with_options(sheet, vector(0, 0, 1), &drafted, body).ok());
    struct Side {
        position mid; // of the side above
        long id;
        long passedOn;
    } const sides[] = {
        {position(2, 0, 0.5), 0x10002, 0x20002},
        {position(4, 1, 0.5), 0x10003, 0x20003},
        {position(2, 2, 0.5), 0x10004, 0x20004},
        {position(0, 1, 0.5), 0x20005, 0x30005},
    };
    FACE* bottom = faceNear(body, position(2, 1, 0));
    FACE* top = faceNear(body, position(2, 1, 1));
    ASSERT_NE(bottom, nullptr);
    ASSERT_NE(top, nullptr);
    name(bottom, 0);
    name(top, 1);
    for (const Side& s : sides) {
        FACE* f = faceNear(body, s.mid);
        ASSERT_NE(f, nullptr);
        name(f, s.id);
    }
    ASSERT_TRUE(api_sweep_with_options(bottom, vector(0, 0, -1), &drafted, body).ok());
    ASSERT_EQ(facesOf(body).size(), 10u);
    FACE* start = faceNear(body, position(2, 1, -1));
    ASSERT_NE(start, nullptr);
    ASSERT_EQ(stagOf(start), nullptr);

    nameTwoWayToolBodyFaces(DbRef__TsFwFeature(), body, start, top);

    EXPECT_EQ(idOf(start), 0);
    EXPECT_EQ(idOf(top), 1);
    for (const Side& s : sides) {
        SCOPED_TRACE(s.id);
        FACE* above = faceNear(body, s.mid);
        FACE* below = faceNear(body, s.mid - vector(0, 0, 1));
        ASSERT_NE(above, nullptr);
        ASSERT_NE(below, nullptr);
        EXPECT_EQ(idOf(above), s.id);
        EXPECT_EQ(idOf(below), s.passedOn);
    }
    for (FACE* f : facesOf(body))
        EXPECT_NE(stagOf(f), nullptr);
    api_del_entity(body);
}

// A block whose named sides each touch both caps: the passing on along edges
// leaves them out, so the sides between take a name met at a vertex. Only an
// even, non-negative name already passed on once is taken, one generation on.
TEST(TwoWayNaming, FacesTheNamesCannotReachAlongEdgesTakeANameMetAtAVertex)
{
    struct Case {
        const char* what;
        long named;   // the side at x = +1
        long between; // what the sides at y = -1 and y = +1 are named, LONG_MIN for none
    } const cases[] = {
        {"even, passed on once", 0x10002, 0x20002},
        {"odd", 0x10001, LONG_MIN},
        {"never passed on", 2, LONG_MIN},
        {"a miter's (negative)", -2, LONG_MIN},
        // The face number read as a signed 16-bit number keeps its sign.
        {"face number with the top bit", 0x1fffe, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BODY* body = nullptr;
        ASSERT_TRUE(api_make_cuboid(2, 2, 2, body).ok());
        FACE* top = faceAt(body, unit_vector(0, 0, 1), position(0, 0, 1));
        FACE* bottom = faceAt(body, unit_vector(0, 0, -1), position(0, 0, -1));
        FACE* named = faceAt(body, unit_vector(1, 0, 0), position(1, 0, 0));
        FACE* opposite = faceAt(body, unit_vector(-1, 0, 0), position(-1, 0, 0));
        ASSERT_TRUE(top && bottom && named && opposite);
        name(bottom, 1);
        name(named, c.named);
        name(opposite, 0x10003); // odd: never handed on at a vertex

        nameTwoWayToolBodyFaces(DbRef__TsFwFeature(), body, top, bottom);

        EXPECT_EQ(idOf(top), 0);
        for (const unit_vector& n : {unit_vector(0, 1, 0), unit_vector(0, -1, 0)}) {
            FACE* side = faceAt(body, n, position(0, n.y(), 0));
            ASSERT_NE(side, nullptr);
            EXPECT_EQ(idOf(side), c.between);
        }
        api_del_entity(body);
    }
}

// Two names met at the vertices of one face: the one met last in the body's face
// order is taken. The end face is left to the labelling.
TEST(TwoWayNaming, OfTwoNamesMetAtVerticesTheLastInFaceOrderIsTaken)
{
    BODY* body = nullptr;
    ASSERT_TRUE(api_make_cuboid(2, 2, 2, body).ok());
    FACE* top = faceAt(body, unit_vector(0, 0, 1), position(0, 0, 1));
    FACE* bottom = faceAt(body, unit_vector(0, 0, -1), position(0, 0, -1));
    FACE* plusX = faceAt(body, unit_vector(1, 0, 0), position(1, 0, 0));
    FACE* minusX = faceAt(body, unit_vector(-1, 0, 0), position(-1, 0, 0));
    ASSERT_TRUE(top && bottom && plusX && minusX);
    name(plusX, 0x10002);
    name(minusX, 0x10004);
    const std::vector<FACE*> order = facesOf(body);
    const bool plusLast = std::find(order.begin(), order.end(), plusX) > std::find(order.begin(), order.end(), minusX);

    nameTwoWayToolBodyFaces(DbRef__TsFwFeature(), body, top, bottom);

    EXPECT_EQ(idOf(top), 0);
    EXPECT_EQ(stagOf(bottom), nullptr);
    for (const unit_vector& n : {unit_vector(0, 1, 0), unit_vector(0, -1, 0)})
        EXPECT_EQ(idOf(faceAt(body, n, position(0, n.y(), 0))), plusLast ? 0x20002 : 0x20004);
    api_del_entity(body);
}
