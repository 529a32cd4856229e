// The browser's settings record: its first values, copies that keep what they
// were made from, and the document's static data that hands it out.
#include "params/SDBrowserData.h"
#include "part/TsFwStaticData.h"

#include <gtest/gtest.h>

namespace {

using Getter = int (SDBrowserData::*)() const;
using Setter = void (SDBrowserData::*)(int);

// Pointers to the getter and setter let one loop put each flag through the same steps. A flag of
// the record is covered only if it has a row in the table.
struct Flag {
    const char* name;
    Getter get;
    Setter set;
};

// Both pointers of a row must belong to the same flag, or the value read after the set would still
// be 1.
const Flag kFlags[] = {
    {"suppressed", &SDBrowserData::bAssmPgSuppressed, &SDBrowserData::setBAssmPgSuppressed},
    {"versioned", &SDBrowserData::bAssmPgVersioned, &SDBrowserData::setBAssmPgVersioned},
    {"feature", &SDBrowserData::bAssmPgFeature, &SDBrowserData::setBAssmPgFeature},
    {"datum axis", &SDBrowserData::bAssmPgVisDatumAxis, &SDBrowserData::setBAssmPgVisDatumAxis},
    {"datum plane", &SDBrowserData::bAssmPgVisDatumPlane, &SDBrowserData::setBAssmPgVisDatumPlane},
    {"datum point", &SDBrowserData::bAssmPgVisDatumPoint, &SDBrowserData::setBAssmPgVisDatumPoint},
    {"table", &SDBrowserData::bAssmPgVisTable, &SDBrowserData::setBAssmPgVisTable},
    {"work-point sketch", &SDBrowserData::bAssmPgVisWkPtStch, &SDBrowserData::setBAssmPgVisWkPtStch},
};

TEST(BrowserData, StartsShowingEverythingAndACopyKeepsTheOldValues)
{
    SDBrowserData data;
    TsDbObjectId someId;
    // Any id that is not null will do, as it is only compared with itself and with null.
    someId.setFromOldId(0x1234);
    for (const Flag& f : kFlags) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ((data.*f.get)(), 1);
        // Copied anew in each round, just before the change, so the flag under test is still 1 in
        // the copy while those of earlier rounds are already 0.
        const SDBrowserData before = data;
        (data.*f.set)(0);
        EXPECT_EQ((data.*f.get)(), 0);
        EXPECT_EQ((before.*f.get)(), 1);
    }
    EXPECT_EQ(data.sNameStr(), "");
    EXPECT_TRUE(data.oldHighlightIdSkPt().isNull());
    EXPECT_TRUE(data.oldHighlightIdDtmPt().isNull());
    EXPECT_TRUE(data.oldHighlightIdWkPtSk().isNull());

    const SDBrowserData before = data;
    data.setSNameStr("Assembly");
    // The accessor returns a reference, and the assignment writes through it into the record.
    data.oldHighlightIdDtmPt() = someId;
    EXPECT_EQ(data.sNameStr(), "Assembly");
    EXPECT_EQ(data.oldHighlightIdDtmPt(), someId);
    EXPECT_EQ(before.sNameStr(), "");
    // The cast only reaches that same accessor on a const copy; nothing is written.
    EXPECT_TRUE(const_cast<SDBrowserData&>(before).oldHighlightIdDtmPt().isNull());
}

TEST(BrowserData, TheStaticDataHandsOutItsRecordOrTheOneSetInItsPlace)
{
    TsFwStaticData statics;
    ASSERT_NE(statics.browserData(), nullptr);
    statics.browserData()->setSNameStr("kept");
    const TsFwStaticData copy(statics);
    // Copying the static data copies the record too: a different address with the same name in it.
    EXPECT_NE(copy.browserData(), statics.browserData());
    EXPECT_EQ(copy.browserData()->sNameStr(), "kept");

    SDBrowserData other;
    // The pointer itself is kept and no copy is made, so the caller's record must live as long as
    // it is in use there.
    statics.setBrowserData(&other);
    EXPECT_EQ(statics.browserData(), &other);
}

} // namespace
