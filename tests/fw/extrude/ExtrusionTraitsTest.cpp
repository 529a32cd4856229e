// Extrusion traits: defaults and limits, the setters' rule for keeping a text and
// dropping the cached tool body, the flip, and copies.
#include "../feature/PartTestSupport.h"

#include "feature/extrude/TsFwExtrusionTraits.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>

#include <gtest/gtest.h>

namespace {
struct TraitsFixture : PartFixture {
    TsFwExtrusionTraits traits{DbRef__TsFwPart(part), 0};

    TraitsFixture()
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        DbRef<TsFwParam> d1;
        EXPECT_EQ(TsFwParam::make(d1, "D1", p->paramScope(), "10"), Fw::eOk);
    }
    // Gives the traits a trim body holding a tool body; true while it still holds one.
    void giveToolBody()
    {
        if (traits.trimBrep() == nullptr)
            traits.setTrimBrep(new TsFwTrimBrep);
        TsFwVolTrimComputeData* data = nullptr;
        ASSERT_EQ(traits.trimBrep()->getComputeData(data), Fw::eOk);
        BODY* b = nullptr;
        ASSERT_TRUE(api_make_cuboid(1, 1, 1, b).ok());
        data->setToolBody(b);
    }
    bool holdsToolBody() const
    {
        BODY* b = nullptr;
        return traits.trimBrep() != nullptr && traits.trimBrep()->getToolBody(b) == Fw::eOk && b != nullptr;
    }
};
} // namespace

TEST(ExtrusionTraits, DefaultsAndLimits)
{
    TsFwExtrusionTraits t;
    EXPECT_EQ(t.depth(), "1.0");
    EXPECT_EQ(t.draftAngle(), "0.0");
    EXPECT_EQ(t.isFlipOn(), 0);
    EXPECT_EQ(t.getVolumeFeatureType(), TsFwVolWithTrimTraits::kExtrusion);
    EXPECT_EQ(t.apply(), Fw::Status(3));  // a new feature
    double lo = 0, hi = 0;
    TsFwExtrusionTraits::getMinMaxDraftAngleValues(lo, hi);
    EXPECT_DOUBLE_EQ(hi, 1.5533430342749535);
    EXPECT_DOUBLE_EQ(lo, -hi);
    TsFwExtrusionTraits::getMinMaxDepthValues(lo, hi);
    EXPECT_EQ(lo, 0.0001);
    EXPECT_EQ(hi, 1000000.0);
    unit_vector dir(1, 2, 3);
    EXPECT_EQ(t.getExtrusionDirection(dir), Fw::eOk);  // no profile: left alone
    EXPECT_EQ(dir.y(), unit_vector(1, 2, 3).y());
}

TEST(ExtrusionTraits, SettersKeepEqualTextsAndDropTheToolBodyOnANewValue)
{
    struct Case {
        const char* before;
        const char* text;
        const char* stored;
        bool dropped;
    } const cases[] = {
        {"10.0", "10", "10.0", false},  // the same number written otherwise
        {"10.0", "D1", "D1", false},    // a name of the same value replaces the text
        {"D1", "d1", "D1", false},      // the same text but for case
        {"10.0", "12", "12", true},     // a new value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TraitsFixture f;
        ASSERT_EQ(f.traits.setDepth(c.before), Fw::eOk);
        ASSERT_EQ(f.traits.depth(), c.before);
        f.giveToolBody();
        EXPECT_EQ(f.traits.setDepth(c.text), Fw::eOk);
        EXPECT_EQ(f.traits.depth(), c.stored);
        EXPECT_EQ(f.holdsToolBody(), !c.dropped);
    }
    // a text that does not evaluate changes nothing
    TraitsFixture f;
    EXPECT_NE(f.traits.setDraftAngle("nosuch*2"), Fw::eOk);
    EXPECT_EQ(f.traits.draftAngle(), "0.0");
    // limits are not the setter's business
    EXPECT_EQ(f.traits.setDepth("-5"), Fw::eOk);
    EXPECT_EQ(f.traits.depth(), "-5");
}

TEST(ExtrusionTraits, FlipDropsTheToolBodyOnlyOnAChange)
{
    TraitsFixture f;
    f.giveToolBody();
    f.traits.setFlipOff();
    EXPECT_TRUE(f.holdsToolBody());
    f.traits.setFlipOn();
    EXPECT_FALSE(f.holdsToolBody());
    EXPECT_EQ(f.traits.isFlipOn(), 1);
    f.giveToolBody();
    f.traits.setFlipOn();
    EXPECT_TRUE(f.holdsToolBody());
    f.traits.setFlipOffForToFace();
    EXPECT_EQ(f.traits.isFlipOn(), 0);
    f.traits.setFlipOnForToFace();
    EXPECT_TRUE(f.holdsToolBody());
}

TEST(ExtrusionTraits, ACopyCarriesTextsAndFlip)
{
    TraitsFixture f;
    ASSERT_EQ(f.traits.setDepth("D1"), Fw::eOk);
    ASSERT_EQ(f.traits.setDraftAngle("5"), Fw::eOk);
    f.traits.setFlipOn();
    TsFwVolWithTrimTraits* copy = nullptr;
    ASSERT_EQ(f.traits.makeCopy(copy), Fw::eOk);
    auto* t = dynamic_cast<TsFwExtrusionTraits*>(copy);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->depth(), "D1");
    EXPECT_EQ(t->draftAngle(), "5");
    EXPECT_EQ(t->isFlipOn(), 1);
    delete copy;
}
