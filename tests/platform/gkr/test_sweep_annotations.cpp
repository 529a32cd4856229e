// Sweeps record their caps as annotations while the option "annotations" is
// on, and api_clear_annotations takes them away again.
#include <gkr/annotation.h>
#include <gkr/api.h>
#include <gkr/options.h>
#include <gkr/topology.h>

#include <gtest/gtest.h>

namespace {

// Extrudes a closed square wire with the "annotations" option off and then on, and compares the
// recorded cap faces with those reported through sweep_naming. The helper counts the end-cap
// annotations over the faces of a body. A second test attaches an annotation by hand and expects
// clearing to spare it.
BODY* square()
{
    const position pts[] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}};
    BODY* wire = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, 5, pts, wire).ok());
    return wire;
}

// The last match ends up in found, which keeps its old value when the count is 0.
int capAnnotations(BODY* body, SWEEP_ANNO_END_CAPS*& found)
{
    int n = 0;
    for (ENTITY* f : body->entities(GK_FACE)) {
        ENTITY_LIST list;
        find_annotations(f, SWEEP_ANNO_END_CAPS_TYPE, list);
        for (int i = 0; i < list.count(); ++i) {
            found = static_cast<SWEEP_ANNO_END_CAPS*>(list[i]);
            ++n;
        }
    }
    return n;
}

TEST(SweepAnnotations, AnExtrusionRecordsItsCapsOnlyWhileTheOptionIsOn)
{
    BODY* wire = square();
    option_header* on = find_option("annotations");
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->count(), 0);

    BODY* plain = nullptr;
    ASSERT_TRUE(api_extrude_profile(wire, vector(0, 0, 3), 0, plain).ok());
    SWEEP_ANNO_END_CAPS* caps = nullptr;
    EXPECT_EQ(capAnnotations(plain, caps), 0);

    ASSERT_TRUE(on->push(1));
    BODY* noted = nullptr;
    sweep_naming naming;
    ASSERT_TRUE(api_extrude_profile(wire, vector(0, 0, 3), 0, noted, &naming).ok());
    // Annotations already made outlast the pop, as the count of 1 on the next line shows.
    on->pop();
    ASSERT_EQ(capAnnotations(noted, caps), 1);
    EXPECT_EQ(caps->start_face(), naming.start_cap);
    EXPECT_EQ(caps->end_face(), naming.end_cap);

    api_clear_annotations();
    EXPECT_EQ(capAnnotations(noted, caps), 0);
    for (BODY* b : {wire, plain, noted})
        api_del_entity(b);
}

TEST(SweepAnnotations, ClearingLeavesHandMadeAnnotationsAlone)
{
    BODY* wire = square();
    ENTITY* edge = wire->entities(GK_EDGE).front();
    auto* mine = new SWEEP_ANNO_EDGE_TOP(edge);
    annotate(edge, mine);
    api_clear_annotations();
    ENTITY_LIST list;
    find_annotations(edge, SWEEP_ANNO_EDGE_TOP_TYPE, list);
    EXPECT_EQ(list.count(), 1);
    api_del_entity(wire);
    // The annotation was created by the test and survived the clearing, so the test disposes of it
    // itself.
    mine->lose();
}

} // namespace
