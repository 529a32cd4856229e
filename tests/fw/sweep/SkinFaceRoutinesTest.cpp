// The skin face routines on bodies the kernel skins: the end edges of a skinned body
// from its annotations, the point end found from its lateral edges, and a skin's
// faces named from the section edges they came from.
#include "depid/ATTRIB_STAG.h"
#include "feature/sweeploft/FwSweptFaceNaming.h"

#include <gkr/api.h>
#include <gkr/options.h>
#include <gkr/skin.h>

#include "../../platform/gkr/test_bodies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

BODY* square(double a, double z) { return square_wire(a, z); }

// A skin with annotations; all the kernel's annotations afterwards in `notes`.
BODY* skin(std::vector<BODY*> wires, const position* start, const position* end, ENTITY_LIST& notes)
{
    skin_sections s{static_cast<int>(wires.size()), wires.data(), start, end};
    option_header* on = find_option("annotations");
    EXPECT_TRUE(on->push(1));
    BODY* made = nullptr;
    EXPECT_TRUE(api_skin_wires(s , 1, 1, made).ok());
    on->pop();
    api_find_annotations(notes);
    return made;
}

std::set<ENTITY*> setOf(const ENTITY_LIST& list)
{
    std::set<ENTITY*> out;
    for (int i = 0; i < list.count(); ++i)
        if (list[i] != nullptr)
            out.insert(list[i]);
    return out;
}

FACE* faceAtHeight(BODY* body, double z)
{
    for (ENTITY* e : body->entities(GK_FACE)) {
        const box b = static_cast<FACE*>(e)->bound();
        if (std::abs(b.low().z() - z) < 1e-9 && std::abs(b.high().z() - z) < 1e-9)
            return static_cast<FACE*>(e);
    }
    return nullptr;
}

long nameOf(FACE* f)
{
    const auto* tag = static_cast<const ATTRIB_STAG*>(find_attrib(f->geometry(), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE));
    return tag != nullptr ? tag->featureId().surfaceId() : -1;
}

TEST(SkinFaceRoutines, CapEdgesAreTheEdgesOfEachCap)
{
    ENTITY_LIST notes;
    BODY* wires[] = {square(2, 0), square(1, 3)};
    BODY* frustum = skin({wires[0], wires[1]}, nullptr, nullptr, notes);
    ASSERT_NE(frustum, nullptr);
    for (auto [atStart, z] : {std::pair{1, 0.0}, {0, 3.0}}) {
        SCOPED_TRACE(atStart);
        FACE* cap = faceAtHeight(frustum, z);
        ASSERT_NE(cap, nullptr);
        ENTITY_LIST want;
        api_get_edges(cap, want);
        ENTITY_LIST got;
        got.add(cap); // cleared first
        EXPECT_EQ(FwSweep::capEdgesFromSkin(notes, got, atStart), Fw::eOk);
        EXPECT_EQ(got.count(), 4);
        EXPECT_EQ(setOf(got), setOf(want));
    }
    api_clear_annotations();
    api_del_entity(frustum);
    for (BODY* w : wires)
        api_del_entity(w);
}

// A skin that ends at a point has no end edges: its end is the apex vertex, found
// from the lateral edges, at whichever end the point is and through any number of
// sections.
TEST(SkinFaceRoutines, APointEndIsFoundFromTheLateralEdges)
{
    const position apex(0, 0, 3);
    const position under(0, 0, -3);
    for (int count : {1, 2})
        for (bool pointFirst : {false, true}) {
            SCOPED_TRACE(std::string(pointFirst ? "point first, " : "point last, ") + std::to_string(count));
            ENTITY_LIST notes;
            std::vector<BODY*> sections = {square(2, 0), square(1.5, pointFirst ? -1 : 1)};
            if (pointFirst)
                std::reverse(sections.begin(), sections.end());
            std::vector<BODY*> used(pointFirst ? sections.end() - count : sections.begin(),
                                    pointFirst ? sections.end() : sections.begin() + count);
            const position& point = pointFirst ? under : apex;
            BODY* pyramid = skin(used, pointFirst ? &point : nullptr, pointFirst ? nullptr : &point, notes);
            ASSERT_NE(pyramid, nullptr);
            ENTITY_LIST got;
            EXPECT_EQ(FwSweep::capEdgesFromSkin(notes, got, pointFirst ? 1 : 0), Fw::eOk);
            ASSERT_EQ(got.count(), 1);
            ASSERT_EQ(got[0]->identity(1), VERTEX_TYPE);
            auto* v = static_cast<VERTEX*>(got[0]);
            EXPECT_NEAR((v->coords() - point).len(), 0, 1e-9);
            // The other end is the square's four edges.
            EXPECT_EQ(FwSweep::capEdgesFromSkin(notes, got, pointFirst ? 0 : 1), Fw::eOk);
            EXPECT_EQ(got.count(), 4);
            api_clear_annotations();
            api_del_entity(pyramid);
            for (BODY* w : sections)
                api_del_entity(w);
        }
}

TEST(SkinFaceRoutines, LateralEdgeEndsByHand)
{
    BODY* wire = square(2, 0);
    std::vector<ENTITY*> v = wire->entities(GK_VERTEX);
    std::vector<ENTITY*> e = wire->entities(GK_EDGE);
    ASSERT_GE(v.size(), 2u);
    // A tag standing for a vertex in the list; a tag standing for an edge adds nothing.
    auto* toVertex = new ATTRIB_TAG(e[1], v[1]);
    auto* toEdge = new ATTRIB_TAG(e[2], e[3]);
    auto* ends = new EE_LIST;
    ends->add(v[0]);
    ends->add(toVertex);
    auto* listed = new SKIN_ANNO_LAT_EDGE(ends, e[0]);
    auto* tagged = new SKIN_ANNO_LAT_EDGE(toVertex, e[0]);
    auto* edgeTag = new SKIN_ANNO_LAT_EDGE(toEdge, e[0]);
    struct Case {
        const char* what;
        ANNOTATION* lateral;
        int atStart;
        Fw::Status status;
        ENTITY* found;
    } cases[] = {
        {"list, start: a vertex", listed, 1, Fw::eOk, v[0]},
        {"list, end: a tag for a vertex", listed, 0, Fw::eOk, v[1]},
        {"a tag for a vertex", tagged, 1, Fw::eOk, v[1]},
        {"a tag for an edge", edgeTag, 1, Fw::eOk, nullptr},
        {"no lateral edge", nullptr, 1, Fw::eGenericError, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ENTITY_LIST notes;
        notes.add(new SKIN_ANNO_START_FACE(wire, nullptr)); // not a lateral edge: passed over
        if (c.lateral != nullptr)
            notes.add(c.lateral);
        ENTITY_LIST got;
        got.add(wire);
        EXPECT_EQ(FwSweep::lateralEdgeEndVertex(notes, got, c.atStart), c.status);
        EXPECT_EQ(got.count(), c.found != nullptr ? 1 : 0);
        if (c.found != nullptr && got.count() == 1)
            EXPECT_EQ(got[0], c.found);
        notes[0]->lose();
    }
    for (ENTITY* a : std::initializer_list<ENTITY*>{listed, tagged, edgeTag, ends})
        a->lose();
    api_del_entity(wire);
}

// A skin's faces named from where they came from: the caps 1 and 2 and each lateral
// face by the index of its section edge, found through the start-edge annotations;
// skins of other sizes give every face the same name.
TEST(SkinFaceRoutines, LateralFacesAreNamedFromTheirSectionEdges)
{
    std::vector<std::vector<long>> names;
    for (double top : {1.0, 1.5}) {
        ENTITY_LIST notes;
        BODY* wires[] = {square(2, 0), square(top, 3)};
        BODY* body = skin({wires[0], wires[1]}, nullptr, nullptr, notes);
        ASSERT_NE(body, nullptr);
        FACE* caps[2] = {faceAtHeight(body, 0), faceAtHeight(body, 3)};
        ASSERT_TRUE(caps[0] && caps[1]);
        std::vector<std::int32_t> used;
        const DbRef__TsFwFeature none;
        ASSERT_EQ(FwSweep::tagFaceWithId(caps[0], none, used, 1), Fw::eOk);
        ASSERT_EQ(FwSweep::tagFaceWithId(caps[1], none, used, 2), Fw::eOk);
        std::vector<ENTITY*> sectionEdges = wires[0]->entities(GK_EDGE);
        std::vector<FwSweep::FaceToName> records;
        std::vector<FACE*> lateral(sectionEdges.size(), nullptr);
        for (int i = 0; i < notes.count(); ++i) {
            if (notes[i]->identity(2) != SKIN_ANNO_START_EDGE_TYPE)
                continue;
            auto* a = static_cast<ANNOTATION*>(notes[i]);
            const auto at = std::find(sectionEdges.begin(), sectionEdges.end(), a->member(0));
            ASSERT_NE(at, sectionEdges.end());
            FACE* f1 = nullptr;
            FACE* f2 = nullptr;
            edge_manifold_faces(static_cast<EDGE*>(a->member(1)), f1, f2);
            FACE* side = f1 == caps[0] ? f2 : f1;
            ASSERT_NE(side, nullptr);
            const auto index = static_cast<std::size_t>(at - sectionEdges.begin());
            // The face runs up from that section edge.
            auto* edge = static_cast<EDGE*>(*at);
            const position mid = edge->start()->coords() + 0.5 * (edge->end()->coords() - edge->start()->coords());
            EXPECT_TRUE(side->bound() >> mid);
            lateral[index] = side;
            records.push_back({0, static_cast<std::int32_t>(3 + index), side});
        }
        ASSERT_EQ(records.size(), 4u);
        EXPECT_EQ(FwSweep::nameSweptFaces(records, none, used), Fw::eOk);
        std::vector<long> these;
        for (FACE* f : lateral)
            these.push_back(f != nullptr ? nameOf(f) : -1);
        these.push_back(nameOf(caps[0]));
        these.push_back(nameOf(caps[1]));
        EXPECT_EQ(std::set<long>(these.begin(), these.end()).size(), 6u);
        names.push_back(these);
        api_clear_annotations();
        api_del_entity(body);
        for (BODY* w : wires)
            api_del_entity(w);
    }
    EXPECT_EQ(names[0], (std::vector<long>{3, 4, 5, 6, 1, 2}));
    EXPECT_EQ(names[0], names[1]);
}

} // namespace
