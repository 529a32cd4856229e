/*
 * Keeps a plain list of expected names and ids beside a dictionary, changes both and compares them
 * by order, by name in either case and by id. The first test runs a table of changes, each on a
 * fresh dictionary of ten records that has already been looked up once; the second takes 400
 * entries out one at a time. Every access opens the dictionary for write and closes it again, so
 * helpers that open it themselves are called outside the callbacks that hold it open.
 */
#include <algorithm>
#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbDwgFiler.h>
#include "TestClasses.h"

namespace {

using Entries = std::vector<std::pair<std::string, TsDbObjectId>>;

std::string upper(std::string s)
{
    // The parameter is unsigned char because std::toupper is undefined for negative values, which
    // a plain char may have.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

// A dictionary of ten records e0..e9 in the database's named objects.
struct Dict {
    TsDbDatabase db;
    TsDbObjectId id;
    Entries before;

    Dict()
    {
        id = addNamed(&db, "d", new TsDbDictionary);
        for (int i = 0; i < 10; ++i)
            before.emplace_back("e" + std::to_string(i), set(("e" + std::to_string(i)).c_str()));
        // Drops the undo records of the set-up, so that an undo in a test reaches only that test's
        // own step.
        db.clearUndo();
    }
    // Stores a new record under the name and answers its id. It opens the dictionary through
    // with(), so it is not called from inside another with().
    TsDbObjectId set(const char* name)
    {
        TsDbObjectId out;
        with([&](TsDbDictionary* d) {
            auto* r = new TestRecord;
            EXPECT_EQ(d->setAt(name, r, out), Tsrn::eOk);
            r->close();
        });
        return out;
    }
    void with(const std::function<void(TsDbDictionary*)>& fn)
    {
        TsDbDictionary* d = nullptr;
        // A failing ASSERT leaves only this function: fn is not run, the failure is recorded, and
        // the caller carries on.
        ASSERT_EQ(tsdbOpenObject(d, id, TsDb::kForWrite), Tsrn::eOk);
        fn(d);
        d->close();
    }
    // The entries of the first list without the names given.
    Entries without(std::initializer_list<const char*> names) const
    {
        // Names are compared exactly here, so they have to be spelled as in before: "e3", not
        // "E3".
        Entries out;
        for (const auto& e : before)
            if (std::none_of(names.begin(), names.end(), [&](const char* n) { return e.first == n; }))
                out.push_back(e);
        return out;
    }
};

// Every entry is found by its name in either case and by its id, in order; the names
// gone are not found.
void expectHolds(Dict& f, const Entries& expected, std::initializer_list<const char*> gone)
{
    f.with([&](TsDbDictionary* d) {
        EXPECT_EQ(d->entries(), expected);
        EXPECT_EQ(d->numEntries(), expected.size());
        for (const auto& [name, id] : expected) {
            TsDbObjectId found;
            // Looked up in upper case here and as stored further down, so "e3" has to answer to
            // "E3" as well.
            EXPECT_EQ(d->getAt(upper(name).c_str(), found), Tsrn::eOk) << name;
            EXPECT_EQ(found, id) << name;
            EXPECT_TRUE(d->has(name.c_str())) << name;
            EXPECT_TRUE(d->has(id)) << name;
            std::string back;
            EXPECT_EQ(d->nameAt(id, back), Tsrn::eOk) << name;
            // The name comes back in its stored spelling, whatever case was used to look it up.
            EXPECT_EQ(back, name);
        }
        for (const char* name : gone) {
            TsDbObjectId found;
            EXPECT_EQ(d->getAt(name, found), Tsrn::eKeyNotFound) << name;
            EXPECT_FALSE(d->has(upper(name).c_str())) << name;
        }
    });
}

struct Move {
    const char* what;
    // Changes the dictionary and answers what it then holds and the names gone.
    std::function<void(Dict&, Entries&, std::vector<const char*>&)> apply;
};

} // namespace

TEST(Dictionary, EntriesAreFoundByNameInAnyCaseAndByIdAfterEveryChange)
{
    const std::vector<Move> moves = {
        {"remove in the middle", [](Dict& f, Entries& e, std::vector<const char*>& gone) {
             // Stored as "e3" and removed as "E3": removal ignores case too.
             f.with([](TsDbDictionary* d) { EXPECT_EQ(d->remove("E3"), Tsrn::eOk); });
             e = f.without({"e3"});
             gone = {"e3"};
         }},
        {"remove the last then append", [](Dict& f, Entries& e, std::vector<const char*>& gone) {
             f.with([&](TsDbDictionary* d) {
                 EXPECT_EQ(d->remove("e9"), Tsrn::eOk);
                 std::string name;
                 // The id has to be forgotten together with the name, or a search by id would
                 // still find the removed entry.
                 EXPECT_FALSE(d->has(f.before[9].second));
                 EXPECT_EQ(d->nameAt(f.before[9].second, name), Tsrn::eKeyNotFound);
             });
             e = f.without({"e9"});
             // The new entry goes to the end with the new spelling and a new id. Nothing is listed
             // as gone, because "e9" now finds "E9".
             e.emplace_back("E9", f.set("E9"));
         }},
        {"remove by id", [](Dict& f, Entries& e, std::vector<const char*>& gone) {
             f.with([&](TsDbDictionary* d) { EXPECT_EQ(d->remove(f.before[0].second), Tsrn::eOk); });
             e = f.without({"e0"});
             gone = {"e0"};
         }},
        {"rename", [](Dict& f, Entries& e, std::vector<const char*>& gone) {
             f.with([](TsDbDictionary* d) {
                 EXPECT_EQ(d->setName("e2", "Two"), Tsrn::eOk);
                 // "E5" collides with "e5" although the case differs, so the rename is refused and
                 // e4 keeps its name.
                 EXPECT_EQ(d->setName("e4", "E5"), Tsrn::eDuplicateKey);
                 EXPECT_EQ(d->setName("e6", "E6"), Tsrn::eOk); // its own name in another case
             });
             e = f.before;
             // A rename keeps the entry's position and id; only the name at index 2 changes.
             e[2].first = "Two";
             e[6].first = "E6";
             gone = {"e2"};
         }},
        {"replace", [](Dict& f, Entries& e, std::vector<const char*>& gone) {
             e = f.before;
             // Setting a name that exists replaces the entry in place: it stays at index 5 but
             // takes the new spelling and the new record's id.
             e[5] = {"E5", f.set("E5")};
             EXPECT_NE(e[5].second, f.before[5].second);
         }},
        {"undo a removal", [](Dict& f, Entries& e, std::vector<const char*>& gone) {
             f.db.beginUndoStep();
             f.with([](TsDbDictionary* d) { EXPECT_EQ(d->remove("e4"), Tsrn::eOk); });
             f.db.endUndoStep();
             // Looking everything up between removal and undo makes the undo meet an index that no
             // longer knows e4.
             expectHolds(f, f.without({"e4"}), {"e4"});
             ASSERT_EQ(f.db.undo(), Tsrn::eOk);
             e = f.before;
         }},
        {"undo and redo an append", [](Dict& f, Entries& e, std::vector<const char*>& gone) {
             f.db.beginUndoStep();
             const TsDbObjectId added = f.set("new");
             f.db.endUndoStep();
             ASSERT_EQ(f.db.undo(), Tsrn::eOk);
             expectHolds(f, f.before, {"new"});
             ASSERT_EQ(f.db.redo(), Tsrn::eOk);
             e = f.before;
             // Redo has to bring the record back under the id it had first, at the end of the
             // list.
             e.emplace_back("new", added);
         }},
        {"undo a rename", [](Dict& f, Entries& e, std::vector<const char*>& gone) {
             f.db.beginUndoStep();
             f.with([](TsDbDictionary* d) { EXPECT_EQ(d->setName("e1", "one"), Tsrn::eOk); });
             f.db.endUndoStep();
             ASSERT_EQ(f.db.undo(), Tsrn::eOk);
             e = f.before;
             // After the undo the old name is valid again and the new one must not be found.
             gone = {"one"};
         }},
        {"filed out and in", [](Dict& f, Entries& e, std::vector<const char*>& gone) {
             f.with([](TsDbDictionary* d) {
                 TsDbDwgFiler out(TsDb::kCopyFiler, d->database());
                 ASSERT_EQ(d->dwgOutFields(&out), Tsrn::eOk);
                 // Emptied between, so that only the filing can bring the entries back.
                 for (int i = 9; i >= 0; --i)
                     EXPECT_EQ(d->remove(("e" + std::to_string(i)).c_str()), Tsrn::eOk);
                 EXPECT_EQ(d->numEntries(), 0u);
                 // Writing left the filer at its end; reading has to start from the beginning.
                 ASSERT_EQ(out.seek(0), Tsrn::eOk);
                 ASSERT_EQ(d->dwgInFields(&out), Tsrn::eOk);
             });
             e = f.before;
         }},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        // A new database for each move, so no change carries over into the next.
        Dict f;
        expectHolds(f, f.before, {"x"}); // looked up once, so that the change meets a made index
        Entries expected;
        std::vector<const char*> gone;
        m.apply(f, expected, gone);
        f.with([&](TsDbDictionary* d) {
            // Checked in a loop of its own because the names are in a vector, while expectHolds
            // takes an initializer list.
            for (const char* n : gone) {
                TsDbObjectId id;
                EXPECT_EQ(d->getAt(n, id), Tsrn::eKeyNotFound) << n;
            }
        });
        expectHolds(f, expected, {});
    }
}

// Many entries, taken out from the front, the back and between, are each found at
// their place after every removal.
TEST(Dictionary, ManyEntriesStayFoundWhileTakenOutAnywhere)
{
    Dict f;
    Entries expected = f.before;
    for (int i = 10; i < 400; ++i)
        expected.emplace_back("K" + std::to_string(i), f.set(("K" + std::to_string(i)).c_str()));
    std::size_t step = 0;
    while (!expected.empty()) {
        // Front, back and middle in turn: with 400 entries, step 0 takes index 0, step 1 index 398
        // of 399, step 2 index 199 of 398.
        const std::size_t at = step % 3 == 0 ? 0 : step % 3 == 1 ? expected.size() - 1 : expected.size() / 2;
        const std::string name = expected[at].first;
        f.with([&](TsDbDictionary* d) {
            EXPECT_EQ(d->remove(name.c_str()), Tsrn::eOk);
            for (std::size_t k : {std::size_t(0), expected.size() / 2, expected.size() - 1}) {
                // expected still contains the entry just removed, so its index is skipped. With
                // one entry left, all three positions are 0 and nothing is looked up.
                if (k == at || k >= expected.size())
                    continue;
                TsDbObjectId id;
                EXPECT_EQ(d->getAt(expected[k].first.c_str(), id), Tsrn::eOk);
                EXPECT_EQ(id, expected[k].second) << expected[k].first;
            }
        });
        // Erased only after the look-ups, which use the indexes from before the removal.
        expected.erase(expected.begin() + std::ptrdiff_t(at));
        // The full comparison visits all remaining entries, so it runs on every 50th removal,
        // eight times in all; the other steps rely on the three samples.
        if (++step % 50 == 0)
            expectHolds(f, expected, {});
    }
    expectHolds(f, {}, {"e0", "K10"});
}
