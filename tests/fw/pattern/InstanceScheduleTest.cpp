// Instance schedules without the kernel: ids, the walk with suppressed ids, the
// instance iterator, the integer set and the base record.
#include "feature/TsFwInstanceScheduleTraits.h"
#include "feature/pattern/TsFwInstanceSchedule.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/Int32TsMeValSet.h>
#include <tsme/TsMeStatus.h>

#include <gtest/gtest.h>

#include <cmath>

#include <vector>

namespace {
// The id that means "no instance"; it ends a walk.
constexpr std::uint32_t kNull = TsMeInstanceSchedule::NullInstId;

// A one-dimensional schedule of a fixed count, for the base's walk and record.
class LineSchedule : public TsFwInstanceSchedule {
public:
    explicit LineSchedule(int count = 0) : mCount(count) {}
    // Subtracting the number of suppressed ids is right only while they all lie in 1 to mCount: a
    // count of 4 with 1 and 4 suppressed gives 2.
    int numberOfInstances(bool all) const override { return mCount - (all ? 0 : suppressedIds().length()); }
    // Ids start at 1. For the unsuppressed walk, firstInRange passes over suppressed ids and
    // answers the null id when none is left.
    std::uint32_t firstInstId(bool all) const override { return all ? 1 : firstInRange(1, mCount, false); }
    std::uint32_t lastInstId(bool all) const override { return lastInRange(1, mCount, all); }
    std::uint32_t nextInstId(std::uint32_t id, bool all) const override
    {
        // Testing against the count first ends the walk at the last id and keeps id + 1 from
        // wrapping round for very large ids.
        return id >= std::uint32_t(mCount) ? kNull : firstInRange(id + 1, mCount, all);
    }
    // This and the overrides below only make the class concrete; the matrix is left as it came.
    Fw::Status getInstTransform(std::uint32_t, TsGeMatrix3d&) const override { return Fw::eOk; }
    Tsrn::ErrorStatus setScaleFlag() override { return Tsrn::eOk; }
    TsRxClass* instSchedClassDesc() const override { return nullptr; }
    TsFwInstanceScheduleTraits* createDefaultTraits(TsFwPatternTraits*) const override { return nullptr; }
    TsMeDBString userName() const override { return "line"; }
    const char* uiName() const override { return "line"; }
    unsigned long customFilter() const override { return 0; }
    void list() const override {}
    using TsFwInstanceSchedule::removeInvalidInstIds;
    // Suppressed ids are gathered in traits and then taken over by the schedule. The status of
    // each call is ignored, so a repeated id in the list goes unnoticed.
    void suppress(std::vector<std::uint32_t> ids)
    {
        TsFwInstanceScheduleTraits t;
        for (std::uint32_t id : ids)
            t.suppressInst(id);
        takeSuppressedIds(t);
    }

private:
    int mCount;
};

// Collects the ids in the order the iterator gives them, so a test can compare a whole walk at
// once.
std::vector<std::uint32_t> walk(const TsMeInstanceSchedule& s, bool includeSeed)
{
    std::vector<std::uint32_t> out;
    TsMeInstanceIterator it(&s);
    for (it.init(includeSeed); !it.done(); ++it)
        out.push_back(it.instId());
    return out;
}
} // namespace

TEST(InstanceIterator, WalksUnsuppressedInstancesWithOrWithoutTheSeed)
{
    struct Case {
        int count;
        std::vector<std::uint32_t> suppressed;
        bool seed;
        std::vector<std::uint32_t> expected;
    };
    // Leaving out the seed drops id 1 only if the walk would start there: {4, {}, false} loses 1,
    // while {4, {2}, false} loses 1 and passes over 2. A lone seed that is left out, or a schedule
    // with all ids suppressed, gives an empty walk.
    const Case cases[] = {
        {4, {}, true, {1, 2, 3, 4}}, {4, {}, false, {2, 3, 4}}, {4, {1, 4}, true, {2, 3}},
        {4, {1, 4}, false, {2, 3}}, // the seed position is suppressed: 2 is a real instance
        {4, {2}, false, {3, 4}},     {3, {1, 2, 3}, true, {}},  {1, {}, false, {}},
        {0, {}, true, {}},
    };
    for (const Case& c : cases) {
        LineSchedule s(c.count);
        s.suppress(c.suppressed);
        EXPECT_EQ(walk(s, c.seed), c.expected) << "count " << c.count << " seed " << c.seed;
    }
}

TEST(InstanceIterator, StartsAtAGivenIdPassingOverSuppressedOnes)
{
    LineSchedule s(5);
    s.suppress({3});
    TsMeInstanceIterator it(&s);
    // init takes either a bool or an id. The cast picks the id; a plain int would be ambiguous
    // between the two.
    it.init(std::uint32_t(2));
    EXPECT_EQ(it.instId(), 2u);
    it.init(std::uint32_t(3));
    // Starting on suppressed id 3 moves forward to the next usable one, 4.
    EXPECT_EQ(it.instId(), 4u);
    ++it;
    EXPECT_EQ(it.instId(), 5u);
    ++it;
    EXPECT_TRUE(it.done());
    ++it; // stays done
    EXPECT_TRUE(it.done());
    it.init(kNull);
    EXPECT_TRUE(it.done());
    // An iterator without a schedule is done at once and needs no check by its user.
    TsMeInstanceIterator none(nullptr);
    none.init(true);
    EXPECT_TRUE(none.done());
}

TEST(InstanceSchedule, OneDimensionalWalkAndRemovalOfInvalidIds)
{
    LineSchedule s(4);
    s.suppress({1, 4});
    EXPECT_EQ(s.firstInstId(false), 2u);
    EXPECT_EQ(s.lastInstId(false), 3u);
    // The id after 3 is 4, which is suppressed, so the walk ends although 4 lies within the count.
    EXPECT_EQ(s.nextInstId(3, false), kNull);
    EXPECT_EQ(s.firstInstId(true), 1u);
    EXPECT_EQ(s.numberOfInstances(false), 2);
    EXPECT_TRUE(s.hasSuppressedInstances());

    LineSchedule r(8);
    r.suppress({2, 5, 7});
    // The two arguments are the first and last valid id: 5 and 7 lie beyond 3 and are removed, 2
    // stays.
    EXPECT_EQ(r.removeInvalidInstIds(1, 3), Fw::eOk);
    EXPECT_EQ(r.suppressedIds().values(), std::vector<std::int32_t>({2}));
}

TEST(InstanceSchedule, FlagBitsAndFailuresOfTheBase)
{
    LineSchedule s;
    s.setFlagBitOn(0x4);
    // Setting a bit twice must leave it set, so it cannot be a toggle; clearing a bit that is not
    // set must likewise leave the others alone.
    s.setFlagBitOn(0x4);
    EXPECT_EQ(s.bitFlags(), 0x4u);
    s.setFlagBitOff(0x2);
    EXPECT_EQ(s.bitFlags(), 0x4u);
    s.setFlagBitOff(0x4);
    EXPECT_EQ(s.bitFlags(), 0u);
    // The base class refuses these calls with its own failure codes; a null feature or null traits
    // is enough to show it.
    EXPECT_EQ(s.unInstall(DbRef<TsFwPatternFeat>()), Fw::eGenericError);
    EXPECT_EQ(s.replicateNode(nullptr, nullptr), TsFwInstanceSchedule::kReplicateFailed);
    EXPECT_EQ(s.applyTraits(nullptr, true), Fw::eNotImplemented);
}

TEST(InstanceSchedule, CountsAreCheckedBeforeTheyBecomeIds)
{
    struct Case {
        double value;
        bool ok;
        int count;
    };
    // Fractions are cut off, so 65535.9 still passes as 65535 while 65536 is refused. Huge values,
    // infinity and NaN have to be caught as doubles, because converting them to int is undefined.
    const Case cases[] = {
        {0, true, 0},   {2.7, true, 2},    {65535, true, 65535}, {65535.9, true, 65535},   {65536, false, 0},
        {-1, false, 0}, {1e300, false, 0}, {-1e300, false, 0},   {std::nan(""), false, 0}, {HUGE_VAL, false, 0},
    };
    for (const Case& c : cases) {
        // A value that no case expects, to show that a refused count leaves the output untouched.
        int count = -7;
        std::string why;
        const Fw::Status st = TsFwInstanceSchedule::countOf(c.value, count, &why);
        EXPECT_EQ(st == Fw::eOk, c.ok) << c.value;
        if (c.ok)
            EXPECT_EQ(count, c.count) << c.value;
        else {
            EXPECT_EQ(count, -7) << c.value;
            // The message has to name the upper limit, also when the value was negative or NaN.
            EXPECT_NE(why.find("65535"), std::string::npos) << why;
        }
    }
}

TEST(InstanceSchedule, BaseRecordRoundTripsForFileAndUndoFilersOnly)
{
    LineSchedule s(9);
    s.setFlagBitOn(0x8);
    // 0x20001 does not fit in 16 bits and would come back as 1 if ids were stored that short. It
    // also lies beyond the count of 9, which the base record does not object to.
    s.suppress({3, 7, 0x20001});
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
        TsDbDwgFiler out(kind);
        ASSERT_EQ(s.dwgOutFields(&out, nullptr), Tsrn::eOk);
        TsDbDwgFiler in(kind);
        in.setBuffer(out.buffer());
        // Starts with no flags and no suppressed ids, so what matches afterwards was read from the
        // record.
        LineSchedule back(9);
        ASSERT_EQ(back.dwgInFields(&in, nullptr), Tsrn::eOk);
        EXPECT_EQ(back.bitFlags(), 0x8u);
        EXPECT_EQ(back.suppressedIds(), s.suppressedIds());
    }
    // For a copy filer the call still succeeds but writes nothing.
    TsDbDwgFiler copy(TsDb::kCopyFiler);
    ASSERT_EQ(s.dwgOutFields(&copy, nullptr), Tsrn::eOk);
    EXPECT_EQ(copy.size(), 0u);
}

TEST(Int32ValSet, AddRemoveAnswerMinusOneWhenNothingChanges)
{
    Int32TsMeValSet set(16);
    // add answers the position the value takes in the sorted set: 5 goes to 0, then 2 goes in
    // front of it at 0, and 9 lands at 2 behind both. remove answers the position the value had.
    EXPECT_EQ(set.add(5), 0);
    EXPECT_EQ(set.add(2), 0);
    EXPECT_EQ(set.add(5), -1);
    EXPECT_EQ(set.add(9), 2);
    EXPECT_EQ(set.remove(4), -1);
    EXPECT_EQ(set.remove(5), 1);
    EXPECT_EQ(set.values(), std::vector<std::int32_t>({2, 9}));

    TsFwInstanceScheduleTraits traits;
    EXPECT_EQ(traits.suppressInst(3), Fw::eOk);
    // At the traits, a change that has no effect becomes an error status instead of -1.
    EXPECT_EQ(traits.suppressInst(3), Fw::eGenericError);
    EXPECT_EQ(traits.unsuppressInst(4), Fw::eGenericError);
    EXPECT_TRUE(traits.isInstSuppressed(3));
}

TEST(Int32ValSet, DamagedRecordsAreRefusedAndLeaveTheSet)
{
    // A record is a count followed by that many values in strictly rising order; {2, 3, 7} would
    // meet these rules.
    const std::vector<std::vector<std::int32_t>> damaged = {
        {-1},      // negative count
        {3, 1, 2}, // count beyond the record
        {2, 5, 5}, // repeated value
        {2, 7, 3}, // out of order
    };
    for (const auto& words : damaged) {
        TsDbDwgFiler out;
        for (std::int32_t w : words)
            out.writeInt32(w);
        TsDbDwgFiler in;
        in.setBuffer(out.buffer());
        Int32TsMeValSet set;
        // Put in beforehand to show that a refused record does not clear or partly overwrite the
        // set.
        set.add(42);
        EXPECT_EQ(set.dwgInFields(&in), Tsrn::eDwgObjectCorrupt) << words.size();
        EXPECT_EQ(set.values(), std::vector<std::int32_t>({42}));
    }
}
