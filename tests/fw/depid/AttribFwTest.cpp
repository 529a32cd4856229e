// The modeller's attribute base: registration, identity levels, type tests,
// named methods and copies.
#include "FeatureTestSupport.h"

#include "acisutil/ATTRIB_FW.h"
#include "acisutil/ATTRIB_NRVN_DIRTY_MODEL.h"
#include "depid/ATTRIB_STAG.h"

#include <gkr/api.h>
#include <gkr/savres.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The id string is what call_method matches against the argument kind in the METHOD_ID, so "count"
// here has to stay the same as in the test that registers countCall.
struct CountArgs : METHOD_ARGS {
    const char* id() const override { return "count"; }
};
struct OtherArgs : METHOD_ARGS {
    const char* id() const override { return "other"; }
};
int gCalls = 0;
// Returns the running count, so a result of 1 or 2 also tells which call it was, while 0 can only
// mean that nothing ran.
int countCall(ATTRIB*, const METHOD_ARGS&) { return ++gCalls; }

TEST(AttribFw, ClassesRegisterDistinctTypeCodesAtTheirLevels)
{
    EXPECT_GE(get_ATTRIB_FW_TYPE(), 1000);
    EXPECT_GE(get_ATTRIB_STAG_TYPE(), 1000);
    EXPECT_NE(get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE());

    ATTRIB_FW fw;
    ATTRIB_STAG stag;
    struct Case {
        const char* name;
        const ENTITY& e;
        int level;
        int expected;
    };
    // Level 0 is the object's own class. Positive levels count down from ATTRIB at 1, so
    // ATTRIB_STAG finds ATTRIB_FW at 2 and itself at 3; one level deeper gives -1. Negative levels
    // climb from the object's own class, so -1 on ATTRIB_STAG is ATTRIB_FW and -2 is ATTRIB.
    const Case cases[] = {
        {"fw at 0", fw, 0, get_ATTRIB_FW_TYPE()},         {"fw at 1", fw, 1, ATTRIB_TYPE},
        {"fw at 2", fw, 2, get_ATTRIB_FW_TYPE()},         {"fw at 3", fw, 3, -1},
        {"fw at -1", fw, -1, ATTRIB_TYPE},                {"stag at 0", stag, 0, get_ATTRIB_STAG_TYPE()},
        {"stag at 1", stag, 1, ATTRIB_TYPE},              {"stag at 2", stag, 2, get_ATTRIB_FW_TYPE()},
        {"stag at 3", stag, 3, get_ATTRIB_STAG_TYPE()},   {"stag at 4", stag, 4, -1},
        {"stag at -1", stag, -1, get_ATTRIB_FW_TYPE()},   {"stag at -2", stag, -2, ATTRIB_TYPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.e.identity(c.level), c.expected);
    }
    // The test accepts derived classes but not the reverse: a stag is also an ATTRIB_FW, a plain
    // ATTRIB_FW is no stag, and null answers 0.
    EXPECT_EQ(is_ATTRIB_FW(&stag), 1);
    EXPECT_EQ(is_ATTRIB_FW(&fw), 1);
    EXPECT_EQ(is_ATTRIB_STAG(&stag), 1);
    EXPECT_EQ(is_ATTRIB_STAG(&fw), 0);
    EXPECT_EQ(is_ATTRIB_STAG(nullptr), 0);
    EXPECT_EQ(is_ATTRIB_FW(nullptr), 0);
    EXPECT_STREQ(fw.type_name(), "Formwell");
    EXPECT_STREQ(stag.type_name(), "SURFACE_ID");
    EXPECT_EQ(stag.is_deepcopyable(), 0);
}

TEST(AttribFw, NamedMethodsRefuseOtherArgumentKindsAndFallBackToTheBase)
{
    const METHOD_ID count("count_it", "count");
    EXPECT_EQ(ATTRIB_FW::add_method(count, countCall), nullptr);
    ATTRIB_FW fw;
    ATTRIB_STAG stag;
    // The counter is shared by the whole file, and the results 1 and 2 below hold only when it
    // starts from zero.
    gCalls = 0;
    EXPECT_EQ(fw.call_method(count, CountArgs()), 1);
    EXPECT_EQ(stag.call_method(count, CountArgs()), 2); // not in the tag's table: ATTRIB_FW's answers
    EXPECT_EQ(fw.call_method(count, OtherArgs()), 0);   // refused, nothing called
    EXPECT_EQ(gCalls, 2);
    EXPECT_EQ(fw.call_method(METHOD_ID("unknown", "count"), CountArgs()), 0);
    // add_method hands back the function registered before: null on the first registration,
    // countCall now.
    EXPECT_EQ(ATTRIB_FW::add_method(count, nullptr), countCall);
}

TEST(AttribFw, ACopyKeepsOwnerAndNeighboursUntilRelinked)
{
    BODY* b = nullptr;
    ASSERT_TRUE(api_make_cuboid(2, 2, 2, b).ok());
    // Construction order sets the chain order on the body, which puts the attribute to be copied
    // between two neighbours.
    auto* first = new ATTRIB_FW(b);
    auto* second = new ATTRIB_STAG(b, TsFwParentFeatureIdList(), DbRef__TsFwFeature(), 5);
    auto* third = new ATTRIB_FW(b);
    // The body's chain does not lead to the copy, so the test has to own it.
    std::unique_ptr<ENTITY> copy(second->make_copy());
    auto* c = static_cast<ATTRIB_STAG*>(copy.get());
    EXPECT_EQ(c->owner(), b);
    EXPECT_EQ(c->previous(), first);
    EXPECT_EQ(c->next(), third);
    EXPECT_EQ(c->featureId().surfaceId(), 5);
    EXPECT_EQ(b->attrib(), first); // the copy is not chained
    api_del_entity(b);
}

TEST(AttribFw, DirtyModelMarkerSurvivesSaveAndRestoreUnderItsOwnType)
{
    BODY* b = nullptr;
    ASSERT_TRUE(api_make_cuboid(2, 2, 2, b).ok());
    ENTITY* edge = b->entities(GK_EDGE).at(0);
    auto* marker = new ATTRIB_NRVN_DIRTY_MODEL(edge);
    // The marker's class stands beside ATTRIB_FW, not beneath it; a class derived from ATTRIB_FW
    // would answer 1 here and have a level 3, as ATTRIB_STAG does.
    EXPECT_EQ(is_ATTRIB_FW(marker), 0);
    EXPECT_EQ(marker->identity(3), -1);
    EXPECT_EQ(find_attrib(edge, get_ATTRIB_NRVN_DIRTY_MODEL_TYPE()), marker);
    BODY* rb = kernelRoundTrip(b);
    ASSERT_NE(rb, nullptr);
    int markers = 0;
    // The restored body has edges of its own, so the old edge pointer is no use and the marker is
    // searched for on each new edge. A count of 1 rules out both a lost and a doubled marker.
    for (ENTITY* e : rb->entities(GK_EDGE))
        if (ATTRIB* a = find_attrib(e, get_ATTRIB_NRVN_DIRTY_MODEL_TYPE())) {
            ++markers;
            EXPECT_STREQ(a->type_name(), "ATTRIB_NRVN_DIRTY_MODEL");
        }
    EXPECT_EQ(markers, 1);
    api_del_entity(b);
    api_del_entity(rb);
}

} // namespace
