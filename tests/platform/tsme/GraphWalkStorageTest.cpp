// The storage under the graph walks and the engine's work lists, checked
// against plain standard containers over long random runs.
#include <tsme/DGrIdIndex.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeObject.h>

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <unordered_map>

namespace {

// Makes a distinct id from each number without a database; the ids are only stored and compared
// here, never opened.
TsDbObjectId fakeId(int n) { return TsDbObjectId().setFromOldId(static_cast<std::intptr_t>(n) * 64); }

// A failed ASSERT leaves only this function, not the test that called it, so the caller has to
// look at HasFatalFailure itself.
void expectSame(const DbRefTsMeValArray<TsMeObject>& array, const std::deque<TsDbObjectId>& model)
{
    ASSERT_EQ(array.length(), static_cast<int>(model.size()));
    ASSERT_EQ(array.isEmpty(), model.empty());
    for (int i = 0; i < array.length(); ++i)
        ASSERT_EQ(array[i].id(), model[static_cast<std::size_t>(i)]) << "at " << i;
}

TEST(RefArray, AQueueDrainedFromTheFrontStaysInOrderUnderEveryOtherChange)
{
    // The fixed seed makes each run repeat the same steps, so a failure can be reproduced.
    std::mt19937 random(7);
    DbRefTsMeValArray<TsMeObject> array;
    std::deque<TsDbObjectId> model;
    // Every id is used once, so find has at most one right answer.
    int next = 1;
    for (int step = 0; step < 20000; ++step) {
        const int pick = static_cast<int>(random() % 100);
        // Zero for an empty model avoids a division by zero, and lets removal from an empty array
        // be tried too: it must return false.
        const int at = model.empty() ? 0 : static_cast<int>(random() % model.size());
        if (pick < 40) {
            array.append(fakeId(next));
            model.push_back(fakeId(next++));
        } else if (pick < 75) {
            // Mostly the front, as a work list is drained.
            EXPECT_EQ(array.removeAt(0), !model.empty());
            if (!model.empty())
                model.pop_front();
        } else if (pick < 82) {
            EXPECT_EQ(array.removeAt(at), !model.empty());
            if (!model.empty())
                model.erase(model.begin() + at);
        } else if (pick < 90) {
            array.insertAt(at, DbRef<TsMeObject>(fakeId(next)));
            model.insert(model.begin() + at, fakeId(next++));
        } else if (pick < 98) {
            // The probe runs from 0 to next. Neither 0 nor next has been added, and others may
            // have been removed by now, so misses are tested along with hits.
            const TsDbObjectId probe = fakeId(static_cast<int>(random() % static_cast<unsigned>(next + 1)));
            int expected = -1;
            for (std::size_t i = 0; i < model.size() && expected < 0; ++i)
                if (model[i] == probe)
                    expected = static_cast<int>(i);
            EXPECT_EQ(array.find(probe), expected);
        } else if (pick < 99) {
            // The copy is often taken after removals at the front, so it must start at the first
            // remaining item.
            const DbRefTsMeValArray<TsMeObject> copy = array;
            expectSame(copy, model);
        } else {
            array.removeAll();
            model.clear();
        }
        // One below and one past the valid range, tried after each step; both must be refused and
        // leave the contents as they were.
        EXPECT_FALSE(array.removeAt(-1));
        EXPECT_FALSE(array.removeAt(array.length()));
        expectSame(array, model);
        if (HasFatalFailure())
            return;
    }
}

TEST(RefArray, EmptiedFromTheFrontItTakesNewItemsFromTheStart)
{
    DbRefTsMeValArray<TsMeObject> array;
    for (int i = 1; i <= 5; ++i)
        array.append(fakeId(i));
    // The removal itself ends the loop, since it returns false once nothing is left.
    while (array.removeAt(0)) {
    }
    EXPECT_TRUE(array.isEmpty());
    // Position 3 lies past the end of the empty array; the item is expected at index 0, with the
    // next append right behind it.
    array.insertAt(3, DbRef<TsMeObject>(fakeId(9)));
    array.append(fakeId(10));
    ASSERT_EQ(array.length(), 2);
    EXPECT_EQ(array[0].id(), fakeId(9));
    EXPECT_EQ(array.find(fakeId(10)), 1);
}

TEST(GraphIdIndex, KeepsTheFirstValueOfEachIdThroughGrowth)
{
    // Up to 6000 different ids are drawn, so the index can outgrow the larger expected size as
    // well as the zero one.
    for (std::size_t expected : {std::size_t{0}, std::size_t{5000}}) {
        SCOPED_TRACE(expected);
        std::mt19937 random(11);
        DGrIdIndex index(expected);
        std::unordered_map<std::intptr_t, int> model;
        for (int step = 0; step < 20000; ++step) {
            const int n = static_cast<int>(random() % 6000) + 1;
            const bool added = index.insert(fakeId(n), step);
            // emplace keeps the value already there, just as the index must. If an id comes at
            // step 5 and again at step 90, both answer false the second time and still hold 5.
            EXPECT_EQ(added, model.emplace(fakeId(n).asOldId(), step).second);
        }
        EXPECT_EQ(index.size(), model.size());
        for (int n = 1; n <= 6000; ++n) {
            const auto it = model.find(fakeId(n).asOldId());
            EXPECT_EQ(index.find(fakeId(n)), it == model.end() ? -1 : it->second);
        }
        // A null id and a negative value are refused. Since find answers -1 for an id it does not
        // hold, a stored -1 would look the same as a miss. Id 6001 lies outside the range drawn
        // above, so it cannot have been refused as a duplicate.
        EXPECT_FALSE(index.insert(TsDbObjectId(), 1));
        EXPECT_FALSE(index.insert(fakeId(6001), -1));
        EXPECT_EQ(index.find(TsDbObjectId()), -1);
        EXPECT_FALSE(index.contains(fakeId(6001)));
        EXPECT_EQ(index.size(), model.size());
    }
}

} // namespace
