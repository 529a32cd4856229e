// Helpers around a tool body: fresh names for unnamed surfaces, profile tags
// moved between edges and coedges, and the marks the selective boolean uses.
#include "VolumeTestSupport.h"

#include "feature/volume/FwToolBodyAttribs.h"
#include "feature/volume/FwToolBodyConstruction.h"
#include "feature/volume/FwToolBodyValidation.h"

#include "depid/ATTRIB_FACE_MERGE_LISTENER.h"
#include "depid/ATTRIB_LOFTSPLIT_EDGE.h"
#include "depid/ATTRIB_PROFTAG.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/ATTRIB_TRIM_BREP.h"
#include "depid/FwTagProtocol.h"

#include <gkr/annotation.h>
#include <gkr/api.h>
#include <gkr/topology.h>

#include <vector>

namespace {

// Owns a cube of side 2 centred on the origin, so it spans -1 to 1 on each axis. Anything combined
// into the body is deleted with it. The tests pick entities by their index in all(), so they
// depend on the order in which the kernel lists them.
struct Cube {
    BODY* body = nullptr;
    Cube() { EXPECT_TRUE(api_make_cuboid(2, 2, 2, body).ok()); }
    ~Cube() { api_del_entity(body); }
    std::vector<ENTITY*> all(gkr_kind kind) const { return body->entities(kind); }
};

// Counts the tags on this one entity only; tags on an edge's coedges are not included, which is
// what lets the tests tell a moved tag from a copied one.
int tagCount(const ENTITY* e)
{
    int n = 0;
    FwDepId::eachTag<ATTRIB_PROFTAG>(e, ATTRIB_PROFTAG::typeCode(), [&](ATTRIB_PROFTAG*) { ++n; });
    return n;
}

TEST(ToolBodyHelpers, UnnamedSurfacesGetTheIdsAboveTheLargestInKernelOrder)
{
    VolumeFixture f;
    const DbRef__TsFwFeature feature(f.profile);
    Cube c;
    const std::vector<ENTITY*> surfaces = c.all(GK_SURFACE);
    ASSERT_EQ(surfaces.size(), 6u);
    new ATTRIB_STAG(surfaces[0], TsFwParentFeatureIdList(), feature, 0);
    new ATTRIB_STAG(surfaces[1], TsFwParentFeatureIdList(), feature, -99); // still to be named
    // The largest id in use, so new ids begin at 0x10004. The free id 2 between 1 and this one is
    // not filled.
    new ATTRIB_STAG(surfaces[2], TsFwParentFeatureIdList(), feature, 0x10003);
    new ATTRIB_STAG(surfaces[4], TsFwParentFeatureIdList(), feature, 1);
    FwVolume::dropUntaggedSurfaceMarks(feature, c.body);
    // A multiset keeps duplicates, so two surfaces given the same id would show up here. It says
    // nothing about which surface got which id; the checks below do that.
    EXPECT_EQ(surfaceIdsOf(c.body, f.profile), (std::multiset<long>{0, 1, 0x10003, 0x10004, 0x10005, 0x10006}));
    auto idOf = [](ENTITY* s) {
        return static_cast<ATTRIB_STAG*>(find_attrib(s, ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE))->featureId().surfaceId();
    };
    // Surface 1 carried -99 while 3 and 5 had no attribute at all. Both sorts are numbered in one
    // pass, in list order.
    EXPECT_EQ(idOf(surfaces[1]), 0x10004);
    EXPECT_EQ(idOf(surfaces[3]), 0x10005);
    EXPECT_EQ(idOf(surfaces[5]), 0x10006);
}

TEST(ToolBodyHelpers, EdgeTagsMoveOntoBothCoedgesOnlyWhenEveryEdgeHasOne)
{
    Cube c;
    const std::vector<ENTITY*> edges = c.all(GK_EDGE);
    // Starts at 1, which leaves edge 0 as the single edge without a tag. That one gap must make
    // the whole call fail before the first tag is moved.
    for (std::size_t i = 1; i < edges.size(); ++i)
        new ATTRIB_PROFTAG(edges[i], static_cast<std::uint16_t>(i));
    EXPECT_EQ(FwVolume::propagateEdgeProfileTags(c.body), Fw::Status(5000));
    EXPECT_EQ(tagCount(edges[1]), 1); // nothing moved

    new ATTRIB_PROFTAG(edges[0], 99);
    ASSERT_EQ(FwVolume::propagateEdgeProfileTags(c.body), Fw::eOk);
    auto* edge = static_cast<EDGE*>(edges[0]);
    // The tag leaves the edge and appears on both of its coedges. In a closed cube an edge has two
    // coedges, which are each other's partner.
    EXPECT_EQ(tagCount(edge), 0);
    EXPECT_EQ(tagCount(edge->coedge()), 1);
    EXPECT_EQ(tagCount(edge->coedge()->partner()), 1);
}

TEST(ToolBodyHelpers, PartnersShareTagsUntilAPairWithoutAnyStopsTheWalk)
{
    Cube c;
    ENTITY_LIST coedges;
    api_get_coedges(c.body, coedges);
    auto* first = static_cast<COEDGE*>(coedges[0]);
    // The first pair has no tag: nothing at all is copied.
    new ATTRIB_PROFTAG(coedges[5], 7);
    // The walk follows the coedge list from its start, so it ends at the untagged first pair and
    // never gets to the tag on coedge 5.
    FwVolume::copyProfileTagsToPartners(c.body);
    EXPECT_EQ(tagCount(static_cast<COEDGE*>(coedges[5])->partner()), 0);

    // With a tag on the first coedge the walk gets past that pair, and the partner receives a
    // copy.
    new ATTRIB_PROFTAG(first, 3);
    FwVolume::copyProfileTagsToPartners(c.body);
    EXPECT_EQ(tagCount(first->partner()), 1);
}

TEST(ToolBodyHelpers, SelectiveBooleanMarksGoOnFacesEdgesAndVerticesAndComeOffAgain)
{
    Cube c;
    ENTITY_LIST marked;
    // The list mixes four kinds on purpose: the coedge is passed in as well but must come out
    // without a mark.
    for (gkr_kind kind : {GK_FACE, GK_EDGE, GK_VERTEX, GK_COEDGE})
        marked.add(c.all(kind).front());
    FwVolume::markTopologyForSelectiveBoolean(marked, 2);
    std::vector<ATTRIB_TRIM_BREP*> marks;
    for (gkr_kind kind : {GK_FACE, GK_EDGE, GK_VERTEX}) {
        // The same vector is used for each kind and its size stays 1, so the collecting call has
        // to replace the contents and not append to them.
        FwVolume::collectTrimMarks(c.all(kind).front(), marks);
        EXPECT_EQ(marks.size(), 1u) << kind;
    }
    FwVolume::collectTrimMarks(c.all(GK_COEDGE).front(), marks);
    EXPECT_TRUE(marks.empty());
    EXPECT_EQ(FwVolume::firstFaceOfList(marked), c.all(GK_FACE).front());

    // Adds termination marks to the faces on top of the marks set above, so the clearing call has
    // to remove both sorts, from faces, edges and vertices alike.
    FwVolume::markFacesForTermination(c.body, 0, 0);
    FwVolume::clearTopologyMarks(c.body);
    for (gkr_kind kind : {GK_FACE, GK_EDGE, GK_VERTEX})
        for (ENTITY* e : c.all(kind)) {
            FwVolume::collectTrimMarks(e, marks);
            EXPECT_TRUE(marks.empty());
        }
}

TEST(ToolBodyHelpers, FaceMergeListenersAreAttachedToEveryFaceAndRemovedAgain)
{
    Cube c;
    // Sums the listeners over all faces of the cube, so 6 is the total expected for its six faces.
    auto listeners = [&] {
        int n = 0;
        for (ENTITY* face : c.all(GK_FACE))
            FwDepId::eachTag<ATTRIB_FACE_MERGE_LISTENER>(face, ATTRIB_FACE_MERGE_LISTENER::typeCode(),
                                                         [&](ATTRIB_FACE_MERGE_LISTENER*) { ++n; });
        return n;
    };
    FwVolume::attachToolFaceAttribs(c.body);
    EXPECT_EQ(listeners(), 6);
    FwVolume::removeToolFaceAttribs(c.body);
    EXPECT_EQ(listeners(), 0);
}

} // namespace

namespace {

// Five points make four edges, since the last point repeats the first to close the square. The
// caller deletes the wire.
BODY* squareWire()
{
    const position pts[] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}};
    BODY* wire = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, 5, pts, wire).ok());
    return wire;
}

TEST(SweepEndCaps, AnAnnotatedExtrusionGivesEachCapWithItsEdgesAndTheBracketClearsTheNotes)
{
    BODY* wire = squareWire();
    BODY* prism = nullptr;
    sweep_naming naming;
    // The caps are found through annotations, so the order matters: open the bracket, extrude,
    // look for the caps, then close the bracket. Closing it clears the notes, and the same search
    // then fails with 5000, as checked at the end.
    FwVolume::beginAnnotatedModelling();
    ASSERT_TRUE(api_extrude_profile(wire, vector(0, 0, 3), 0, prism, &naming).ok());
    ENTITY_LIST start, end;
    ASSERT_EQ(FwVolume::findSweepEndCaps(prism, start, end), Fw::eOk);
    ASSERT_EQ(FwVolume::endAnnotatedModelling(prism), Fw::eOk);
    // The cap face comes first, followed by the four edges of the square: 1 + 4 = 5.
    ASSERT_EQ(start.count(), 5);
    EXPECT_EQ(start[0], naming.start_cap);
    EXPECT_EQ(end[0], naming.end_cap);
    // The lookup gives -1 for an entity that is not in the list, so this checks that an edge of
    // the cap was added along with its face.
    EXPECT_NE(start.lookup(naming.start_cap->loop()->coedges().front()->edge()), -1);
    ENTITY_LIST left;
    EXPECT_EQ(FwVolume::collectBodyAnnotations(prism, left), 0);
    EXPECT_EQ(FwVolume::findSweepEndCaps(prism, start, end), Fw::Status(5000)); // no annotation
    api_del_entity(wire);
    api_del_entity(prism);
}

TEST(SweepEndCaps, TwoCapNotesAndTopNotesAreReadAsTheSweepsMakeThem)
{
    Cube c;
    const std::vector<ENTITY*> faces = c.all(GK_FACE);
    const std::vector<ENTITY*> edges = c.all(GK_EDGE);
    std::vector<ANNOTATION*> made;
    // Remembers each note as it is attached, because this test opens no annotation bracket that
    // would clear them and has to lose them itself.
    auto note = [&](ENTITY* about, ANNOTATION* a) {
        annotate(about, a);
        made.push_back(a);
    };
    // Only the second cap note names a start face; the first names the end.
    note(faces[0], new SWEEP_ANNO_END_CAPS(nullptr, faces[1]));
    // The notes hang on faces 0 and 2 but name faces 1 and 3. The result must be the named faces,
    // put together from two notes that each give only one cap.
    note(faces[2], new SWEEP_ANNO_END_CAPS(faces[3], nullptr));
    ENTITY_LIST start, end;
    ASSERT_EQ(FwVolume::findSweepEndCaps(c.body, start, end), Fw::eOk);
    EXPECT_EQ(start[0], faces[3]);
    EXPECT_EQ(end[0], faces[1]);
    for (ANNOTATION* a : made)
        a->lose();

    // Without an end face, the first edge of an edge-top list is the only end entity.
    Cube d;
    // The vertex at the front must be skipped and the second edge ignored, which leaves edge 4 as
    // the one to be found.
    auto* list = new EE_LIST;
    list->add(d.all(GK_VERTEX)[0]);
    list->add(d.all(GK_EDGE)[4]);
    list->add(d.all(GK_EDGE)[5]);
    auto* caps = new SWEEP_ANNO_END_CAPS(d.all(GK_FACE)[0], nullptr);
    auto* top = new SWEEP_ANNO_EDGE_TOP(list);
    annotate(d.all(GK_FACE)[0], caps);
    annotate(d.all(GK_EDGE)[0], top);
    // The lists still hold the caps of the first cube. An end count of 1 below shows that they are
    // emptied before being filled again.
    ASSERT_EQ(FwVolume::findSweepEndCaps(d.body, start, end), Fw::eOk);
    ASSERT_EQ(end.count(), 1);
    EXPECT_EQ(end[0], d.all(GK_EDGE)[4]);
    caps->lose();
    top->lose();
    list->lose();
}

} // namespace

// A cube is a sound tool body; two cubes put into one body where they overlap
// have faces that cut through each other; neighbours sharing an edge are never
// tested against each other, and a body of one face only goes through the face check.
TEST(ToolBodyValidation, FacesThatCutThroughEachOtherFailTheToolBody)
{
    Cube c;
    EXPECT_EQ(FwVolume::validateToolBodyFaces(c.body), Fw::eOk);
    const auto faces = c.all(GK_FACE);
    // Counts the faces that share an edge with face 0. These are the pairs that the crossing test
    // leaves out, since neighbours always meet along their common edge.
    int neighbours = 0;
    for (ENTITY* other : faces)
        if (other != faces[0] && FwVolume::areFacesAdjacent(static_cast<FACE*>(faces[0]), static_cast<FACE*>(other)))
            ++neighbours;
    EXPECT_EQ(neighbours, 4);  // all but itself and the opposite face

    BODY* second = nullptr;
    ASSERT_TRUE(api_make_cuboid(2, 2, 2, second).ok());
    // Moves the second cube to 0 to 2 on each axis, so it overlaps the first between 0 and 1. For
    // example, its face at x 0 cuts the first cube's face at y 1 along z 0 to 1.
    ASSERT_TRUE(api_apply_transf(second, translate_transf(vector(1, 1, 1))).ok());
    // The second cube becomes part of the first body, so it is not deleted separately here.
    ASSERT_TRUE(api_combine_body(second, c.body).ok());
    EXPECT_EQ(FwVolume::validateToolBodyFaces(c.body), static_cast<Fw::Status>(5128));

    // A single face has no other face to be tested against, so only the check of the face itself
    // can fail it. The disc has a body of its own, which is deleted through the face.
    FACE* disc = nullptr;
    ASSERT_TRUE(api_make_planar_disk(position(0, 0, 0), unit_vector(0, 0, 1), 1, disc).ok());
    EXPECT_EQ(FwVolume::validateToolBodyFaces(disc->body()), Fw::eOk);
    api_del_entity(disc->body());
    EXPECT_EQ(FwVolume::validateToolBodyFaces(nullptr), static_cast<Fw::Status>(5001));
}

// Two overlapping cubes in one body: their faces are tested against each other
// without a record for undo, and the logging setting is kept as it was.
TEST(ToolBodyValidation, TheCrossingTestLeavesNoUndoRecordAndKeepsTheLoggingSetting)
{
    Cube c;
    BODY* second = nullptr;
    ASSERT_TRUE(api_make_cuboid(2, 2, 2, second).ok());
    ASSERT_TRUE(api_apply_transf(second, translate_transf(vector(1, 1, 1))).ok());
    ASSERT_TRUE(api_combine_body(second, c.body).ok());
    // The logging setting is global to the kernel, so it is saved here and put back at the end for
    // the tests that run later.
    const logical saved = logging_opt_on();
    // Both settings are tried, since code that simply switched logging on or off at its end would
    // pass with one of them.
    for (logical on : {1, 0}) {
        set_logging(on);
        // The board is compared by pointer: the same board before and after means that the
        // crossing test left no new one behind, even though it found a crossing.
        const BULLETIN_BOARD* before = current_bb();
        EXPECT_EQ(FwVolume::validateToolBodyFaces(c.body), static_cast<Fw::Status>(5128));
        EXPECT_EQ(current_bb(), before);
        EXPECT_EQ(logging_opt_on(), on);
    }
    set_logging(saved);
}

TEST(LoftSplitNumbering, RepeatedSegmentsAreCountedAlongTheWireUntilAnUntaggedOrMovedCoedge)
{
    // A numbered tag holds its segment index times 256 plus a count of how often that index has
    // come up so far. For 3, 5, 3, 5 this gives 769, 1281, 770 and 1282. Tags behind the point
    // where the walk ends stay at 0.
    struct Case {
        const char* name;
        std::vector<int> indices;  // per coedge along the chain; -1 no tag, -2 a moved tag of index 3
        std::vector<int> values;
    } const cases[] = {
        {"3, 5, 3, 5", {3, 5, 3, 5}, {3 * 256 + 1, 5 * 256 + 1, 3 * 256 + 2, 5 * 256 + 2}},
        {"a coedge without a tag ends the walk", {3, -1, 3, 3}, {3 * 256 + 1, 0, 0, 0}},
        {"a moved tag ends the walk", {4, 4, -2, 4}, {4 * 256 + 1, 4 * 256 + 2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BODY* wire = squareWire();
        std::vector<COEDGE*> chain;
        // The wire is closed, so next() would lead round to the first coedge again; the limit of
        // four ends the loop after one round.
        for (COEDGE* k = wire->wire()->coedge(); k != nullptr && chain.size() < 4; k = k->next())
            chain.push_back(k);
        ASSERT_EQ(chain.size(), 4u);
        std::vector<ATTRIB_LOFTSPLIT_EDGE*> tags;
        for (std::size_t k = 0; k < chain.size(); ++k) {
            const int index = c.indices[k];
            // A null entry is kept for a coedge without a tag, so that tags, chain and the
            // expected values share one index. The last constructor argument is what makes a tag
            // count as moved.
            tags.push_back(index == -1 ? nullptr
                                       : new ATTRIB_LOFTSPLIT_EDGE(chain[k], index < 0 ? 3 : index, nullptr,
                                                                   DbRef__TsFwFeature(), nullptr, 0, nullptr,
                                                                   index == -2 ? 1 : 0));
        }
        FwVolume::numberLoftSplitTags(wire);
        // A missing tag is read as 0, the same as a tag that was never numbered, so a 0 in the
        // table stands for either.
        for (std::size_t k = 0; k < tags.size(); ++k)
            EXPECT_EQ(tags[k] != nullptr ? tags[k]->value() : 0, c.values[k]) << k;
        // A copy of a coedge carries the number with it.
        if (tags[0] != nullptr) {
            BODY* copy = nullptr;
            ASSERT_TRUE(api_copy_body(wire, copy).ok());
            // The first coedge of the copied wire corresponds to chain[0], so its number is
            // compared with the first expected value.
            const auto* copied = static_cast<const ATTRIB_LOFTSPLIT_EDGE*>(
                find_attrib(copy->wire()->coedge(), get_ATTRIB_FW_TYPE(), ATTRIB_LOFTSPLIT_EDGE::typeCode()));
            ASSERT_NE(copied, nullptr);
            EXPECT_EQ(copied->value(), c.values[0]);
            api_del_entity(copy);
        }
        api_del_entity(wire);
    }
}
