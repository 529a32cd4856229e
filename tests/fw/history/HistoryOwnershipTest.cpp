// Who owns a part's history stream: the part until a history attribute carries it,
// then the attribute. Each stream is destroyed exactly once and the part never keeps
// a pointer to a destroyed one.
#include "PartTestSupport.h"

#include "history/ATTRIB_FW_HISTORY.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "history/TsFwHistoryState.h"
#include "history/TsFwHistoryStream.h"

#include <gkr/api.h>
#include <gkr/bulletin.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

std::size_t liveStates() { return TsFwHistoryState::liveStates().size(); }

struct OwnedPart : PartFixture {
    TsFwHistoryMgr& mgr = FwHistory::currentHistoryMgr();
    OwnedPart()
    {
        addNamed("Extrusion1");
        mgr.clearCurrentDelta(); // the part and its body exist before any history
    }
    ~OwnedPart() { mgr.clearPartLists(); }
    template <class Fn>
    void withPart(Fn fn)
    {
        DbRef<TsFwPart> p(part, TsDb::kForWrite);
        ASSERT_TRUE(p.isOpen());
        fn(*p.operator->());
    }
    TsFwHistoryStream* stream() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p->historyStream();
    }
};

TEST(HistoryOwnership, AStreamNoBodyCarriesIsThePartsAndGoesWhenThePartLetsGo)
{
    OwnedPart f;
    const std::size_t before = liveStates();
    f.withPart([](TsFwPart& p) { p.initHistoryStream(); });
    ASSERT_NE(f.stream(), nullptr);
    EXPECT_FALSE(f.stream()->isCarried());
    EXPECT_EQ(liveStates(), before + 1); // its start state
    // A fresh stream replaces it (as each update of the whole model does).
    f.withPart([](TsFwPart& p) { p.initHistoryStream(); });
    EXPECT_EQ(liveStates(), before + 1);
    f.withPart([](TsFwPart& p) { p.discardHistory(); });
    EXPECT_EQ(f.stream(), nullptr);
    EXPECT_EQ(liveStates(), before);
    // One left with the part goes with it (the sanitizer build reports a leak otherwise).
    f.withPart([](TsFwPart& p) { p.initHistoryStream(); });
}

TEST(HistoryOwnership, ACarriedStreamGoesWithItsAttributeAndThePartForgetsIt)
{
    struct Case {
        const char* name;
        std::function<void(OwnedPart&)> loseCarrier;
    };
    const Case cases[] = {
        {"the part discards its history", [](OwnedPart& f) { f.withPart([](TsFwPart& p) { p.discardHistory(); }); }},
        {"the manager detaches the body",
         [](OwnedPart& f) { f.withPart([&](TsFwPart& p) { f.mgr.detach(p.getBody()); }); }},
        {"the host deletes the body it replaces",
         [](OwnedPart& f) {
             BODY* other = nullptr;
             ASSERT_TRUE(api_make_cuboid(5, 5, 5, other).ok());
             f.withPart([&](TsFwPart& p) { EXPECT_EQ(p.setBody(other), Tsrn::eOk); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedPart f;
        const std::size_t before = liveStates();
        f.withPart([](TsFwPart& p) {
            p.initHistoryStream();
            p.setBaseBody(p.getBody());
        });
        ASSERT_NE(f.stream(), nullptr);
        EXPECT_TRUE(f.stream()->isCarried());
        c.loseCarrier(f);
        EXPECT_EQ(f.stream(), nullptr);
        EXPECT_EQ(liveStates(), before);
        clear_current_delta_state();
    }
}

TEST(HistoryOwnership, RollingAwayTheAttachHandsTheStreamBackToThePart)
{
    OwnedPart f;
    const std::size_t before = liveStates();
    f.withPart([](TsFwPart& p) {
        p.initHistoryStream();
        p.setBaseBody(p.getBody());
    });
    // The attach is the stream's first recorded step.
    f.mgr.distributeCurrentDelta(1, f.part);
    TsFwHistoryStream* s = f.stream();
    TsFwHistoryState* attached = s->currentState();
    ASSERT_NE(attached, s->startState());
    ASSERT_EQ(s->changeState(nullptr, 0), 1);
    EXPECT_FALSE(s->isCarried());
    f.withPart([&](TsFwPart& p) { EXPECT_EQ(f.mgr.getAttachedStream(p.getBody()), nullptr); });
    ASSERT_EQ(s->changeState(attached, 0), 1);
    EXPECT_TRUE(s->isCarried());
    ASSERT_EQ(s->changeState(nullptr, 0), 1);
    // Discarding the history now deletes the stream the part owns again, once.
    f.withPart([](TsFwPart& p) { p.discardHistory(); });
    EXPECT_EQ(f.stream(), nullptr);
    EXPECT_EQ(liveStates(), before);
}

} // namespace
