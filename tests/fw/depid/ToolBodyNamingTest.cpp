// Naming the faces of tool bodies swept from tagged profiles: profile tags,
// their transfer to the tool body, cap-edge mapping, slicing and propagation.
#include "NamingTestSupport.h"

#include "depid/ATTRIB_PROFTAG.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/FwToolBodyNaming.h"

#include <gkr/geometry.h>
#include <gkr/savres.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace {

using namespace FwDepId;
using Polygon = std::vector<position>;

// Reads the ids from the surface under the face, not from the face itself. Repeated ids are kept,
// and an unnamed face gives an empty list.
std::vector<long> surfaceIds(FACE* f)
{
    std::vector<long> out;
    for (ATTRIB* a = find_attrib(f->geometry(), get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()); a;
         a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()))
        out.push_back(static_cast<ATTRIB_STAG*>(a)->featureId().surfaceId());
    return out;
}

std::vector<COEDGE*> loopCoedges(LOOP* l) { return l->coedges(); }

// A planar sheet of closed polygons (the first the outline, the others holes),
// every segment tagged tags[loop][i] and every corner 100 + that tag.
BODY* profile(const std::vector<Polygon>& loops, const std::vector<std::vector<int>>& tags)
{
    BODY* sheet = nullptr;
    for (const Polygon& p : loops) {
        // The wire has to end where it starts, so the first corner is repeated: four corners go in
        // as five points.
        Polygon closed = p;
        closed.push_back(p.front());
        BODY* w = nullptr;
        EXPECT_TRUE(api_make_wire(nullptr, static_cast<int>(closed.size()), closed.data(), w).ok());
        if (sheet == nullptr)
            sheet = w;
        else
            EXPECT_TRUE(api_combine_body(w, sheet).ok());
    }
    // Covering waits until the loops are in one body, so that the later ones become holes in the
    // outline and not faces of their own.
    EXPECT_TRUE(api_cover_wires(sheet).ok());
    // Coedges are matched to segments by their end points, because the kernel's order and
    // direction need not follow the input polygon.
    for (ENTITY* e : sheet->entities(GK_COEDGE)) {
        auto* c = static_cast<COEDGE*>(e);
        const position s = c->start()->coords();
        for (std::size_t l = 0; l < loops.size(); ++l)
            for (std::size_t i = 0; i < loops[l].size(); ++i)
                if (same_point(s, loops[l][i]) || same_point(c->end()->coords(), loops[l][i])) {
                    // The segment from corner i to corner i + 1, whichever way the coedge runs.
                    const position& a = loops[l][i];
                    const position& b = loops[l][(i + 1) % loops[l].size()];
                    if ((same_point(s, a) && same_point(c->end()->coords(), b))
                        || (same_point(s, b) && same_point(c->end()->coords(), a))) {
                        new ATTRIB_PROFTAG(c, static_cast<std::uint16_t>(tags[l][i]));
                        // Two segments meet at a corner, so the coedge visited first tags it and
                        // the next one leaves it alone. If that first coedge has tag 1, both its
                        // ends become 101.
                        if (!find_attrib(c->start(), get_ATTRIB_FW_TYPE(), ATTRIB_PROFTAG_TYPE))
                            new ATTRIB_PROFTAG(c->start(), static_cast<std::uint16_t>(100 + tags[l][i]));
                        if (!find_attrib(c->end(), get_ATTRIB_FW_TYPE(), ATTRIB_PROFTAG_TYPE))
                            new ATTRIB_PROFTAG(c->end(), static_cast<std::uint16_t>(100 + tags[l][i]));
                    }
                }
    }
    return sheet;
}

// Corners run counter-clockwise from (x0, y0) when x0 < x1 and y0 < y1, so four tags fall on the
// lower, right, upper and left sides in that order.
Polygon rect(double x0, double y0, double x1, double y1)
{
    return {position(x0, y0, 0), position(x1, y0, 0), position(x1, y1, 0), position(x0, y1, 0)};
}

class ToolBodyNaming : public ::testing::Test, public NamingFixture {
protected:
    void SetUp() override { feature = DbRef__TsFwFeature(addBlock(1, 1, 1)); }

    // Extrudes the profile and labels the tool body as a profile-driven feature
    // does: tags carried over, caps 0 and 1, sides from their segments, the rest
    // passed on. Answers each face's names by the face's centre.
    std::map<std::vector<long>, std::vector<long>> extrudeAndName(BODY* prof, double h)
    {
        BODY* tool = nullptr;
        sweep_naming naming;
        EXPECT_TRUE(api_extrude_profile(prof, vector(0, 0, h), 0, tool, &naming).ok());
        ENTITY_LIST coedges, vertices;
        nameLateralFacesFromProfile(tool, prof, feature, coedges, vertices);
        // One tool coedge is expected for each profile coedge; a missing one could leave a side
        // without its segment's name.
        EXPECT_EQ(coedges.iteration_count(), static_cast<int>(prof->entities(GK_COEDGE).size()));
        nameFace(naming.start_cap, feature, 0);
        nameFace(naming.end_cap, feature, 1);
        for (int i = 0; i < coedges.count(); ++i) {
            auto* c = static_cast<COEDGE*>(coedges[i]);
            // The tagged coedge may lie in a cap's loop or in the side's. If its face is a cap,
            // the side is across the edge, on the partner coedge; without the swap the segment's
            // name would land on the cap.
            FACE* side = c->loop()->face();
            if (side == naming.start_cap || side == naming.end_cap)
                side = c->partner()->loop()->face();
            // A coedge can carry several tags, and the side then gets a name for each. Bit 16
            // keeps these names apart from the caps' 0 and 1: tag 4 gives 0x10004.
            for (std::uint16_t t : profileTags(c))
                nameFace(side, feature, 0x10000 | t);
        }
        ENTITY_LIST named;
        for (ENTITY* e : tool->entities(GK_FACE))
            if (!surfaceIds(static_cast<FACE*>(e)).empty())
                named.add(e);
        propagateSurfaceIdsToUnnamedFaces(feature, tool, naming.start_cap, naming.end_cap, named, 0);
        // Each face is keyed by where it lies relative to the profile's box, so
        // that two sizes of a profile compare.
        const box bb = tool->bound();
        // Each key number is the face centre's place along one axis in quarters of the box, 0 to
        // 4. In the 4 by 2 profile swept by 2, the side at y = 0 has its centre at (2, 0, 1) and
        // the key {2, 0, 2}; in the 9 by 3 one swept by 5 the centre is (4.5, 0, 2.5), with the
        // same key.
        std::map<std::vector<long>, std::vector<long>> out;
        for (ENTITY* e : tool->entities(GK_FACE)) {
            auto* f = static_cast<FACE*>(e);
            const position m = f->bound().mid();
            std::vector<long> key;
            for (int k = 0; k < 3; ++k) {
                const double lo = k == 0 ? bb.low().x() : k == 1 ? bb.low().y() : bb.low().z();
                const double hi = k == 0 ? bb.high().x() : k == 1 ? bb.high().y() : bb.high().z();
                const double v = k == 0 ? m.x() : k == 1 ? m.y() : m.z();
                // Rounding lets holes of different proportions compare: the left wall of the small
                // hole is at 2 of 6, or 1.33 quarters, that of the large one at 3 of 12, or 1, and
                // both give 1. The box needs some extent on each axis, or this divides by zero.
                key.push_back(std::lround(4 * (v - lo) / (hi - lo)));
            }
            // Two faces with one key would overwrite each other, which the caller's check on the
            // number of entries would show.
            out[key] = surfaceIds(f);
        }
        // Nothing in this method removes the tags itself, so the check is that the naming calls
        // have done it by now.
        for (ENTITY* e : tool->entities(GK_COEDGE))
            EXPECT_TRUE(profileTags(e).empty()) << "tags are stripped once the faces are named";
        api_del_entity(tool);
        return out;
    }

    DbRef__TsFwFeature feature;
};

TEST_F(ToolBodyNaming, ExtrudedProfilesNameEveryFaceTheSameWayAtEverySize)
{
    // The face count is two caps plus one side for each segment: 2 + 4 for the rectangle, 2 + 4 +
    // 4 with the hole.
    struct Case {
        const char* name;
        std::vector<Polygon> small, large;
        std::size_t faces;
    };
    const std::vector<std::vector<int>> tags = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    const Case cases[] = {
        {"rectangle", {rect(0, 0, 4, 2)}, {rect(0, 0, 9, 3)}, 6},
        {"rectangle with a hole", {rect(0, 0, 6, 4), rect(2, 1, 4, 3)}, {rect(0, 0, 12, 8), rect(3, 2, 9, 6)}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BODY* small = profile(c.small, tags);
        BODY* large = profile(c.large, tags);
        const auto a = extrudeAndName(small, 2);
        const auto b = extrudeAndName(large, 5);
        ASSERT_EQ(a.size(), c.faces);
        std::set<long> names;
        for (const auto& [where, ids] : a) {
            ASSERT_EQ(ids.size(), 1u) << "every face exactly one name";
            names.insert(ids[0]);
        }
        EXPECT_EQ(names.size(), c.faces) << "no two faces share a name";
        EXPECT_TRUE(names.count(0) && names.count(1));
        EXPECT_TRUE(names.count(0x10001) && names.count(0x10004));
        // Places and ids are compared together, so a name that moved to another face fails too.
        EXPECT_EQ(a, b);
        api_del_entity(small);
        api_del_entity(large);
    }
}

TEST_F(ToolBodyNaming, CapEdgesTakeTheirSegmentsTags)
{
    const std::vector<std::vector<int>> four = {{1, 2, 3, 4}};
    // One profile segment became three cap edges: the pieces are numbered at bit 12.
    BODY* prof = profile({rect(0, 0, 4, 2)}, four);
    BODY* cap = profile({{position(0, 0, 0), position(1, 0, 0), position(2, 0, 0), position(4, 0, 0), position(4, 2, 0),
                          position(0, 2, 0)}},
                        {{9, 9, 9, 9, 9, 9}});
    // The 9s are taken off so that a tag found on a coedge below must have come from the copy.
    for (ENTITY* e : cap->entities(GK_COEDGE))
        removeProfileTags(e);
    const std::vector<COEDGE*> capLoop = loopCoedges(static_cast<FACE*>(cap->entities(GK_FACE)[0])->loop());
    const std::vector<COEDGE*> profLoop = loopCoedges(static_cast<FACE*>(prof->entities(GK_FACE)[0])->loop());
    copyProfileTagsToEdges(capLoop, profLoop);
    std::multiset<int> onBottom;
    // Both ends must lie on y = 0; one end alone would let in the left and right sides.
    for (COEDGE* c : capLoop)
        if (std::fabs(c->start()->coords().y()) < 1e-9 && std::fabs(c->end()->coords().y()) < 1e-9)
            for (std::uint16_t t : profileTags(c))
                onBottom.insert(t);
    // The first piece keeps the plain 1, the others become 0x1001 and 0x2001. A multiset leaves
    // open which piece gets which number, but would show a repeated one.
    EXPECT_EQ(onBottom, (std::multiset<int>{1, 1 | 0x1000, 1 | 0x2000}));

    // One cap edge covering two collinear profile segments carries both their tags.
    BODY* split = profile({{position(0, 0, 0), position(1, 0, 0), position(4, 0, 0), position(4, 2, 0),
                            position(0, 2, 0)}},
                          {{1, 5, 2, 3, 4}});
    BODY* plain = profile({rect(0, 0, 4, 2)}, {{9, 10, 11, 12}});
    const std::vector<COEDGE*> plainLoop = loopCoedges(static_cast<FACE*>(plain->entities(GK_FACE)[0])->loop());
    // The answer matches the four edges of the plain loop, not the five segments of the split one.
    // The empty test avoids looking up a face in a sheet that has no coedges.
    EXPECT_EQ(tagCapEdgesFromProfile(plainLoop, split->entities(GK_COEDGE).empty()
                                                    ? std::vector<COEDGE*>()
                                                    : loopCoedges(static_cast<FACE*>(split->entities(GK_FACE)[0])->loop())),
              4);
    for (COEDGE* c : plainLoop)
        if (std::fabs(c->start()->coords().y()) < 1e-9 && std::fabs(c->end()->coords().y()) < 1e-9) {
            const std::vector<std::uint16_t> t = profileTags(c);
            // 9 was on the edge before; 1 and 5 come from the segments 0 to 1 and 1 to 4. The call
            // adds to a coedge's tags and does not replace them.
            EXPECT_EQ(std::multiset<int>(t.begin(), t.end()), (std::multiset<int>{9, 1, 5}));
        }
    for (BODY* b : {prof, cap, split, plain})
        api_del_entity(b);
}

TEST_F(ToolBodyNaming, NamesPassOnOneGenerationPerFaceAndMarksOnCapsGo)
{
    // A hexagonal prism with one side named: the five others are named in a chain.
    // (A feature from before version 5: faces between both caps pass names on.)
    withNode(feature.id(), [](TsFwDepNode* n) { n->setFlagBitOn(0x4000000); });
    Polygon hex;
    for (int i = 0; i < 6; ++i)
        hex.push_back(position(5 * std::cos(i * M_PI / 3), 5 * std::sin(i * M_PI / 3), 0));
    BODY* prof = profile({hex}, {{1, 2, 3, 4, 5, 6}});
    BODY* tool = nullptr;
    sweep_naming naming;
    ASSERT_TRUE(api_extrude_profile(prof, vector(0, 0, 3), 0, tool, &naming).ok());
    nameFace(naming.start_cap, feature, -99);
    nameFace(naming.end_cap, feature, 1);
    FACE* first = nullptr;
    for (ENTITY* e : tool->entities(GK_FACE))
        if (e != naming.start_cap && e != naming.end_cap && first == nullptr)
            first = static_cast<FACE*>(e);
    nameFace(first, feature, 0x10007);
    // The one named side is the sole starting point; the end cap has a name but is left out of the
    // list.
    ENTITY_LIST named;
    named.add(first);
    propagateSurfaceIdsToUnnamedFaces(feature, tool, naming.start_cap, naming.end_cap, named, 0);
    std::set<long> generations;
    for (ENTITY* e : tool->entities(GK_FACE)) {
        auto* f = static_cast<FACE*>(e);
        if (f == naming.start_cap || f == naming.end_cap || f == first)
            continue;
        const std::vector<long> ids = surfaceIds(f);
        ASSERT_EQ(ids.size(), 1u);
        // The low 16 bits are passed on unchanged and the part above them counts the generation,
        // so 0x10007 leads to 0x20007 and on to 0x60007.
        EXPECT_EQ(ids[0] & 0xffff, 7);
        generations.insert(ids[0] >> 16);
    }
    // Five faces with five different generations mean that each step names one face. Were both
    // neighbours of the first side named in one step, 2 would occur twice and the set would be
    // smaller.
    EXPECT_EQ(generations, (std::set<long>{2, 3, 4, 5, 6}));
    // The mark on the start cap is gone, and the cap is not named (caps stay as they are).
    EXPECT_TRUE(surfaceIds(naming.start_cap).empty());
    api_del_entity(tool);
    api_del_entity(prof);
}

TEST_F(ToolBodyNaming, ProfileTagsFollowCopiesButNotSaves)
{
    BODY* prof = profile({rect(0, 0, 4, 2)}, {{1, 2, 3, 4}});
    BODY* copy = nullptr;
    ASSERT_TRUE(api_copy_body(prof, copy).ok());
    std::multiset<int> copied;
    for (ENTITY* e : copy->entities(GK_COEDGE))
        for (std::uint16_t t : profileTags(e))
            copied.insert(t);
    EXPECT_EQ(copied, (std::multiset<int>{1, 2, 3, 4}));

    ENTITY_LIST list;
    list.add(prof);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(api_save_entity_list(bytes, list).ok());
    ENTITY_LIST back;
    ASSERT_TRUE(api_restore_entity_list(bytes.data(), bytes.size(), back).ok());
    auto* restored = dynamic_cast<BODY*>(back.first());
    ASSERT_NE(restored, nullptr);
    // The tags come back from the stream but their numbers do not. Without the count, the loop
    // would also pass if no tag had been restored.
    int tagged = 0;
    for (ENTITY* e : restored->entities(GK_COEDGE))
        for (std::uint16_t t : profileTags(e)) {
            EXPECT_EQ(t, 0);
            ++tagged;
        }
    EXPECT_EQ(tagged, 4);
    for (BODY* b : {prof, copy, restored})
        api_del_entity(b);
}

TEST_F(ToolBodyNaming, ASliceInTheProfilePlaneNamesTheFacesItMeets)
{
    // A rectangle in the plane y = 0 revolved a full turn about z: the profile
    // plane meets the ring where the profile lies, and on the far side.
    BODY* prof = profile({{position(2, 0, 0), position(4, 0, 0), position(4, 0, 2), position(2, 0, 2)}},
                         {{1, 2, 3, 4}});
    BODY* tool = nullptr;
    ASSERT_TRUE(api_revolve_profile(prof, position(0, 0, 0), vector(0, 0, 1), 2 * M_PI, tool).ok());
    ENTITY_LIST faces;
    nameToolBodyFaces(tool, prof, feature, position(0, 0, 0), unit_vector(0, 1, 0), faces);
    // The segments in order give the annulus at z = 0, the cylinder of radius 4, the annulus at z
    // = 2 and the cylinder of radius 2.
    std::set<long> names;
    for (int i = 0; i < faces.count(); ++i)
        for (long id : surfaceIds(static_cast<FACE*>(faces[i])))
            names.insert(id);
    // The two annuli and the two cylinders, each from its segment.
    EXPECT_EQ(names, (std::set<long>{0x10001, 0x10002, 0x10003, 0x10004}));
    // The plane crosses each face of the ring on both sides of the axis, yet each is expected in
    // the list once.
    EXPECT_EQ(faces.iteration_count(), 4);
    api_del_entity(tool);
    api_del_entity(prof);
}

} // namespace
