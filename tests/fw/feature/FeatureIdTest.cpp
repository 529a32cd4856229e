// Feature ids: link and list equality, ordering, list editing, the id's own
// queries and its debug listing.
#include "FeatureTestSupport.h"

#include "feature/FwFeatureIdUtil.h"
#include "feature/TsFwArrayParentFeatureId.h"
#include "feature/TsFwFeatureId.h"
#include "feature/TsFwFeatureIdTsMeValArray.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Link = TsFwParentFeatureId;
using ArrayLink = TsFwArrayParentFeatureId;

// Each test gets a fresh fixture, so a test may erase or edit a, b and p without affecting the
// others. a and b are plain features, and p is a pattern feature, which the list equality rules
// treat differently.
class FeatureIds : public FeatureDbTest {
protected:
    void SetUp() override
    {
        FeatureDbTest::SetUp();
        a = feature("Extrude1");
        b = feature("Extrude2");
        p = pattern("Pattern1");
    }
    // The features of a list, owner first, as names.
    static std::string names(const TsFwParentFeatureIdList& l)
    {
        // Array links are written as name#instance and plain links as the bare name, so one string
        // checks order, class and instance together, as in "Extrude1,Extrude2#2".
        std::string out;
        for (const Link* k = l.start(); k; k = k->next()) {
            std::string n;
            FwFeatureIds::featureName(k->feature(), n);
            out += (out.empty() ? "" : ",") + n;
            if (k->isArrayParent())
                out += "#" + std::to_string(static_cast<const ArrayLink*>(k)->instanceId());
        }
        return out;
    }
    // Walks the chain both ways and checks it against the count.
    static void expectWellLinked(const TsFwParentFeatureIdList& l)
    {
        // last trails k by one link, so each back pointer is checked against the link just
        // visited. For an empty list the loop never runs, and end() must then be null and the
        // count 0.
        int n = 0;
        const Link* last = nullptr;
        for (const Link* k = l.start(); k; k = k->next(), ++n) {
            EXPECT_EQ(k->previous(), last);
            last = k;
        }
        EXPECT_EQ(last, l.end());
        EXPECT_EQ(n, l.nbrParents());
    }
    // push adds at the tail, so the first pointer given becomes the owner link. The pointers need
    // only stay valid during the call, because the list holds its own copies.
    static TsFwParentFeatureIdList list(std::initializer_list<const Link*> links)
    {
        TsFwParentFeatureIdList l;
        for (const Link* k : links)
            l.push(*k);
        return l;
    }

    DbRef__TsFwFeature a, b, p;
};

TEST_F(FeatureIds, LinkEqualityFollowsClassFeatureAndInstanceWildcard)
{
    // equal is the expected result of == and exact that of isExactlyEqualTo. Instance 0 is the
    // wildcard and only == honours it: instances 0 and 3 give 1 and false, while 2 and 3 give 0
    // and false.
    struct Case {
        const char* name;
        std::unique_ptr<Link> left, right;
        int equal;
        bool exact;
    };
    Case cases[] = {
        {"same plain link", std::make_unique<Link>(a), std::make_unique<Link>(a), 1, true},
        {"other feature", std::make_unique<Link>(a), std::make_unique<Link>(b), 0, false},
        {"plain against array", std::make_unique<Link>(a), std::make_unique<ArrayLink>(a, 3), 0, false},
        {"array against plain", std::make_unique<ArrayLink>(a, 3), std::make_unique<Link>(a), 0, false},
        {"same instance", std::make_unique<ArrayLink>(a, 3), std::make_unique<ArrayLink>(a, 3), 1, true},
        {"other instance", std::make_unique<ArrayLink>(a, 2), std::make_unique<ArrayLink>(a, 3), 0, false},
        {"wildcard on the left", std::make_unique<ArrayLink>(a, 0), std::make_unique<ArrayLink>(a, 3), 1, false},
        {"wildcard on the right", std::make_unique<ArrayLink>(a, 3), std::make_unique<ArrayLink>(a, 0), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(*c.left == *c.right, c.equal);
        EXPECT_EQ(c.left->isExactlyEqualTo(*c.right), c.exact);
    }
}

TEST_F(FeatureIds, LinksKeepTheirClassWhenCopiedAndAssignmentLeavesNeighbours)
{
    // 65538 is 0x10002, so it needs more than 16 bits; a copy that kept only the low half would
    // come back as 2.
    ArrayLink arr(a, 65538);
    // The copy belongs to the caller, hence the unique_ptr. Both neighbours are passed as null,
    // which makes it a free-standing link.
    std::unique_ptr<Link> c(arr.copy(nullptr, nullptr));
    EXPECT_TRUE(c->isArrayParent());
    EXPECT_EQ(c->type(), Link::kArrayParentFeatureId);
    EXPECT_EQ(static_cast<ArrayLink*>(c.get())->instanceId(), 65538);
    ArrayLink def;
    EXPECT_TRUE(def.feature().isNull());
    EXPECT_EQ(def.instanceId(), 0);

    TsFwParentFeatureIdList l = list({&arr, &arr});
    // The source is the first of two links and so has a next neighbour. Assignment must take over
    // the feature but not that pointer, or plain would point into a list it is not part of.
    Link plain;
    plain = *l.start();
    EXPECT_EQ(plain.next(), nullptr);
    EXPECT_EQ(plain.previous(), nullptr);
    EXPECT_EQ(plain.feature(), a);
}

TEST_F(FeatureIds, PushAppendPopAndRemoveWorkAtTheirEnds)
{
    TsFwParentFeatureIdList l;
    EXPECT_EQ(l.pop(), nullptr);
    EXPECT_EQ(l.remove(), nullptr);
    EXPECT_TRUE(l.ownerFeature().isNull());
    // push works at the leaf end and append at the owner end. Pattern1 is added last but comes
    // first, and so becomes the owner feature.
    l.push(Link(a));
    l.push(ArrayLink(b, 2));
    l.append(Link(p));
    EXPECT_EQ(names(l), "Pattern1,Extrude1,Extrude2#2");
    EXPECT_EQ(l.ownerFeature(), p);
    expectWellLinked(l);

    TsFwParentFeatureIdList other = list({&*std::make_unique<Link>(b), &*std::make_unique<ArrayLink>(a, 7)});
    TsFwParentFeatureIdList joined(l);
    // A whole list keeps its own order when it is joined on: append places it in front of the
    // existing links, push behind them. other itself is unchanged and can be used again for the
    // push below.
    joined.append(other);
    EXPECT_EQ(names(joined), "Extrude2,Extrude1#7,Pattern1,Extrude1,Extrude2#2");
    joined.push(other);
    EXPECT_EQ(names(joined), "Extrude2,Extrude1#7,Pattern1,Extrude1,Extrude2#2,Extrude2,Extrude1#7");
    expectWellLinked(joined);

    // pop takes the link at the leaf end and remove the one at the owner end. Both hand ownership
    // to the caller, so the results go into unique_ptrs.
    std::unique_ptr<Link> last(l.pop());
    std::unique_ptr<Link> first(l.remove());
    EXPECT_TRUE(last->isArrayParent());
    EXPECT_EQ(last->feature(), b);
    EXPECT_EQ(last->next(), nullptr);
    EXPECT_EQ(first->feature(), p);
    EXPECT_EQ(names(l), "Extrude1");
    expectWellLinked(l);
    // The removed links are no longer reachable from the list or its copies.
    TsFwParentFeatureIdList copy(l);
    copy.push(Link(b));
    // Self-assignment must keep the links; an assignment that cleared its target before copying
    // would leave the list empty here.
    copy = copy;
    EXPECT_EQ(names(copy), "Extrude1,Extrude2");
    expectWellLinked(copy);
    l.clear();
    expectWellLinked(l);
    EXPECT_EQ(l.start(), nullptr);
}

TEST_F(FeatureIds, PopOfAListRemovesAMatchingTail)
{
    // Links are compared by feature alone, from the tail towards the owner, and each match is
    // removed at once. A later mismatch gives 5000 without restoring them:
    // Pattern1,Extrude1,Extrude2 popped by Pattern1,Extrude2 loses Extrude2, then stops at
    // Extrude1 against Pattern1.
    Link la(a), lb(b), lp(p);
    ArrayLink arrB(b, 9);
    struct Case {
        const char* name;
        TsFwParentFeatureIdList self, other;
        int status;
        const char* left;
    };
    Case cases[] = {
        {"matching tail", list({&lp, &la, &lb}), list({&la, &lb}), 0, "Pattern1"},
        {"instances and classes are not compared", list({&la, &lb}), list({&arrB}), 0, "Extrude1"},
        {"mismatch keeps the last link", list({&la, &lb}), list({&la}), 5000, "Extrude1,Extrude2"},
        {"mismatch after a match", list({&lp, &la, &lb}), list({&lp, &lb}), 5000, "Pattern1,Extrude1"},
        {"other longer than this list", list({&la, &lb}), list({&lp, &la, &lb}), 5000, ""},
        {"empty other", list({&la}), list({}), 0, "Extrude1"},
    };
    // The loop variable is not const because pop shortens the list in the case itself. The chain
    // is checked after failures too, since a partly popped list must still be well linked.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.self.pop(c.other), c.status);
        EXPECT_EQ(names(c.self), c.left);
        expectWellLinked(c.self);
    }
}

TEST_F(FeatureIds, ListEqualityIgnoresATrailingFirstPatternInstance)
{
    // Made with feature() and not pattern(), so a link to it with instance 1 still counts in the
    // comparison. The feature's class decides this, not the link's.
    DbRef__TsFwFeature notPattern = feature("Array1");
    Link la(a), lb(b);
    // The instances that may be ignored are 1 and 65537, which is 0x10001, a 1 in both 16-bit
    // halves. Instances 2 and 0 both make the lists differ.
    ArrayLink first(p, 1), firstBoth(p, 65537), second(p, 2), wild(p, 0), plainArray(notPattern, 1);
    Link plainPattern(p);
    struct Case {
        const char* name;
        TsFwParentFeatureIdList left, right;
        int equal;
    };
    // One list may be longer by a single trailing link, on either side. Two extra links are too
    // many, and a lone pattern link does not equal an empty list, so some link has to come before
    // the ignored one.
    Case cases[] = {
        {"instance 1", list({&la, &first}), list({&la}), 1},
        {"instance 65537", list({&la, &firstBoth}), list({&la}), 1},
        {"instance 65537 on the right", list({&la}), list({&la, &firstBoth}), 1},
        {"instance 2", list({&la, &second}), list({&la}), 0},
        {"wildcard instance is not the first", list({&la, &wild}), list({&la}), 0},
        {"not a pattern feature", list({&la, &plainArray}), list({&la}), 0},
        {"plain link to the pattern", list({&la, &plainPattern}), list({&la}), 0},
        {"single pattern link against empty", list({&first}), list({}), 0},
        {"shorter part differs", list({&la, &first}), list({&lb}), 0},
        {"two more links", list({&la, &first, &first}), list({&la}), 0},
        {"both empty", list({}), list({}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.left == c.right, c.equal);
        // Exact equality does not ignore the trailing link. Extrude1,Pattern1#1 against Extrude1
        // is equal under ==, but the counts 2 and 1 differ, so false is expected; in this table
        // only the two empty lists are exactly equal.
        EXPECT_EQ(c.left.isExactlyEqualTo(c.right), c.left.nbrParents() == c.right.nbrParents() && c.equal == 1);
    }
}

TEST_F(FeatureIds, AncestorsAreAPrefixFromTheOwner)
{
    Link la(a), lb(b);
    ArrayLink wild(a, 0), three(a, 3);
    // The argument has to match the first links of self, counted from the owner. An empty list
    // therefore passes, Extrude2 alone fails because it is second, and a list longer than self
    // fails. Instance 0 in the argument matches the 3 held here.
    TsFwParentFeatureIdList self = list({&three, &lb});
    EXPECT_EQ(self.areAncestors(list({})), 1);
    EXPECT_EQ(self.areAncestors(list({&wild})), 1);
    EXPECT_EQ(self.areAncestors(list({&three, &lb})), 1);
    EXPECT_EQ(self.areAncestors(list({&lb})), 0);
    EXPECT_EQ(self.areAncestors(list({&three, &lb, &la})), 0);

    // Features are replaced from the owner onwards. One feature for two links changes only the
    // first, which keeps its class and its instance 3, and the second link stays as it was.
    TsFwFeatureTsMeDbRefArray features;
    features.append(p);
    self.parentFeatures(features);
    EXPECT_EQ(names(self), "Pattern1#3,Extrude2");
}

TEST_F(FeatureIds, IdEqualityComparesVertexNamesAsASet)
{
    // A null leaf stands for a, so cases that name no leaf share one and differ only in what they
    // list.
    auto id = [&](std::initializer_list<int> vertices, long surface = 5, DbRef__TsFwFeature leaf = {}) {
        TsFwFeatureId f(TsFwParentFeatureIdList(), leaf.isNull() ? a : leaf, surface);
        for (int v : vertices)
            f.appendToVertexNames(v);
        return f;
    };
    struct Case {
        const char* name;
        TsFwFeatureId left, right;
        int equal;
    };
    Case cases[] = {
        {"same names in another order", id({1, 2}), id({2, 1}), 1},
        {"one name differs", id({1, 2}), id({1, 3}), 0},
        {"repeated name does not stand for another", id({1, 1}), id({1, 2}), 0},
        {"different counts", id({1}), id({1, 2}), 0},
        {"surface ids differ", id({}, 5), id({}, 6), 0},
        {"leaves differ", id({}, 5, a), id({}, 5, b), 0},
    };
    // Vertex names must pair off one to one. With 1,1 against 1,2 the counts agree and each left
    // name occurs on the right, so a plain membership test would wrongly call them equal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.left == c.right, c.equal);
        EXPECT_EQ(c.left != c.right, !c.equal);
    }
    // Parents: the instance wildcard is equal but not exactly equal.
    TsFwFeatureId w = id({}), three = id({});
    w.push(ArrayLink(b, 0));
    three.push(ArrayLink(b, 3));
    EXPECT_EQ(w == three, 1);
    EXPECT_FALSE(w.isExactlyEqualTo(three));
    EXPECT_TRUE(three.isExactlyEqualTo(TsFwFeatureId(three)));
}

TEST_F(FeatureIds, OrderIsSurfaceIdThenLeafNameThenParents)
{
    DbRef__TsFwFeature upper = feature("B");
    DbRef__TsFwFeature lower = feature("a");
    DbRef__TsFwFeature prefix = feature("ab");
    DbRef__TsFwFeature longer = feature("abc");
    // The first byte is 0xe9, 233 unsigned but -23 as a signed char, so a signed comparison would
    // sort this name before "B". The letter t is no hex digit and therefore ends the escape.
    DbRef__TsFwFeature accented = feature("\xe9t\xe9");
    auto id = [](const DbRef__TsFwFeature& leaf, long surface, std::initializer_list<const Link*> parents = {}) {
        TsFwParentFeatureIdList l;
        for (const Link* k : parents)
            l.push(*k);
        return TsFwFeatureId(l, leaf, surface);
    };
    Link plainA(a);
    // Instances compare as signed numbers, so -1 sorts before 1. The instance counts only between
    // array links of the same feature name, which is why all links to Extrude1 sort before the
    // plain link to Extrude2.
    ArrayLink arrA1(a, 1), arrA2(a, 2), arrAneg(a, -1);
    Link plainB(b);
    // Each id is strictly less than the next.
    std::vector<TsFwFeatureId> ordered = {
        id(longer, -99),
        id(upper, -1),
        id(upper, 3),
        id(lower, 3),            // 'B' (66) before 'a' (97): byte order, case-sensitive
        id(prefix, 3),           // a prefix comes first
        id(longer, 3),
        id(accented, 3),         // bytes compare unsigned
        id(accented, 3, {&plainA}),
        id(accented, 3, {&plainA, &plainA}),
        id(accented, 3, {&arrAneg}), // a plain link before an array link of the same name
        id(accented, 3, {&arrA1}),
        id(accented, 3, {&arrA2}),
        id(accented, 3, {&plainB}),
        id(upper, 0x10000),
    };
    // All 14 by 14 pairs are tried, in both directions and against themselves. This shows that no
    // id is less than itself, that no pair is less both ways, and that the order holds between
    // distant entries as well as neighbours.
    for (std::size_t i = 0; i < ordered.size(); ++i)
        for (std::size_t j = 0; j < ordered.size(); ++j) {
            SCOPED_TRACE("ids " + std::to_string(i) + " and " + std::to_string(j));
            EXPECT_EQ(ordered[i] < ordered[j], i < j);
        }
    // Vertex names take no part in the order.
    TsFwFeatureId withNames = id(upper, 3);
    // Neither id is less than the other although == tells them apart by their vertex names. A
    // sorted container that relies on < would treat the two as the same key.
    withNames.appendToVertexNames(42);
    EXPECT_FALSE(withNames < id(upper, 3));
    EXPECT_FALSE(id(upper, 3) < withNames);
    // Links whose feature cannot be opened compare equal.
    Link none;
    EXPECT_EQ(none.compare(plainA), 0);
    EXPECT_EQ(plainA.compare(none), 0);
    EXPECT_EQ(arrA1.compare(ArrayLink()), 0);
}

TEST_F(FeatureIds, ArrayInstanceOwnerAndNullQueries)
{
    TsFwFeatureId f(TsFwParentFeatureIdList(), a, 7);
    EXPECT_EQ(f.arrayInstance(), 0);
    // Only array links hold an instance; the call adds no link, so the value still reads 0
    // afterwards.
    f.setArrayInstance(5); // no array link: nothing
    EXPECT_EQ(f.arrayInstance(), 0);
    EXPECT_EQ(f.ownerFeature(), a);
    EXPECT_EQ(f.isNull(), 0);

    // The owner link is a plain link to b, which both the getter and the setters pass over. The
    // instance reported is therefore 4, from the pattern link, and setting one for b reaches the
    // last link, changing its 6 to 8.
    f.push(Link(b));
    f.push(ArrayLink(p, 4));
    f.push(ArrayLink(b, 6));
    EXPECT_EQ(f.arrayInstance(), 4);
    f.setArrayInstance(b, 8); // the first array link of that feature
    f.setArrayInstance(9);    // the first array link from the owner
    EXPECT_EQ(f.arrayInstance(), 9);
    const Link* last = f.parentFeatures().end();
    EXPECT_EQ(static_cast<const ArrayLink*>(last)->instanceId(), 8);
    EXPECT_EQ(f.ownerFeature(), b);

    // The leaf's id comes first, then the parents from the owner on. b is the feature of two links
    // and is listed twice, which makes four.
    std::vector<TsDbObjectId> ids = f.getFeatureObjIds();
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(ids[0], a.id());
    EXPECT_EQ(ids[1], b.id());
    EXPECT_EQ(ids[2], p.id());

    erase(b); // an erased owner link gives way to the leaf
    // The fallback goes straight to the leaf and not to the next link, although that link's
    // feature, the pattern, is still live.
    EXPECT_EQ(f.ownerFeature(), a);

    TsFwFeatureId empty;
    EXPECT_EQ(empty.surfaceId(), TsFwFeatureId::kNullFeatSurfId);
    EXPECT_EQ(empty.isNull(), 1);
    // An id whose leaf is erased counts as null only while no live parent is present; pushing one
    // live link is enough to change the answer.
    TsFwFeatureId erasedLeaf(TsFwParentFeatureIdList(), b, 1);
    EXPECT_EQ(erasedLeaf.isNull(), 1);
    erasedLeaf.push(Link(a));
    EXPECT_EQ(erasedLeaf.isNull(), 0);

    std::unique_ptr<Link> gone(f.remove());
    EXPECT_EQ(gone->feature(), b);
    EXPECT_EQ(f.parentFeatures().nbrParents(), 2);
}

std::string printed(const TsFwFeatureId& id)
{
    // print needs a real stream, so the text goes through a temporary file. The rewind is required
    // between writing and reading, and lines longer than the buffer arrive in pieces that are
    // joined again.
    std::FILE* fp = std::tmpfile();
    id.print(fp);
    std::rewind(fp);
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, fp))
        out += buf;
    std::fclose(fp);
    return out;
}

TEST_F(FeatureIds, DebugPrintListsParentsLeafSurfaceHalvesAndVertices)
{
    // 0x20005 is 2 * 65536 + 5 = 131077, so its halves print as 2 and 5. The instance 0x10002
    // below splits into 1 and 2 in the same way.
    TsFwFeatureId f(TsFwParentFeatureIdList(), a, 0x20005);
    f.push(ArrayLink(p, 0x10002));
    f.appendToVertexNames(0x1f);
    const std::string out = printed(f);
    EXPECT_NE(out.find("Parent features\n====== ========\nParent feature reference "), std::string::npos) << out;
    EXPECT_NE(out.find(" : Pattern1\n                       Instance Id: [  1][  2]\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" : Extrude1\n==== ======= =========\n        Feature Surface Id (hex): 20005\n"
                       "                           (dec): 131077\n                      (msb)(lsb): [     2][     5]\n"
                       "Vertex names :\n\t\t1f\n"),
              std::string::npos)
        << out;

    // The subtraction is done in long long and gives -2147287036, which fits a 32-bit long as well
    // as a wider one. The top bit is set, the next 15 bits hold 3 and the low 16 hold 4, the two
    // numbers expected in the listing.
    TsFwFeatureId miter(TsFwParentFeatureIdList(), DbRef__TsFwFeature(), static_cast<long>(0x80030004u - 0x100000000LL));
    const std::string m = printed(miter);
    EXPECT_EQ(m.find("Parent features"), std::string::npos);
    EXPECT_NE(m.find("Leaf feature reference 0 : 0x0\n"), std::string::npos) << m;
    EXPECT_NE(m.find("    RIGHT MITER FACE 15 Bits (dec):  3\n    Least Significant 16 Bits (dec): 4\n"), std::string::npos) << m;
    EXPECT_NE(printed(TsFwFeatureId()).find("Feature surface id is kNullFeatSurfId\nVertex names :\n"), std::string::npos);
}

TEST_F(FeatureIds, IdArrayRemovesByShiftingAndClearsUnusedSlots)
{
    TsFwFeatureIdTsMeValArray arr;
    EXPECT_FALSE(arr.removeAt(0)); // no storage
    for (long s : {10, 11, 12})
        arr.append(TsFwFeatureId(TsFwParentFeatureIdList(), a, s));
    EXPECT_FALSE(arr.removeAt(-1));
    EXPECT_FALSE(arr.removeAt(3));
    // 10, 11, 12 becomes 11, 12. Index 2 then lies beyond the length but still within the storage,
    // so reading it shows whether the old 12 was left behind.
    ASSERT_TRUE(arr.removeAt(0));
    ASSERT_EQ(arr.length(), 2);
    EXPECT_EQ(arr[0].surfaceId(), 11);
    EXPECT_EQ(arr[1].surfaceId(), 12);
    EXPECT_EQ(arr[2].surfaceId(), TsFwFeatureId::kNullFeatSurfId); // the freed slot is reset
    // Shortening the length leaves the slot holding 12 outside the used part; clearUnusedSlots
    // then has to reset it without touching slot 0.
    arr.setLogicalLength(1);
    arr.clearUnusedSlots();
    EXPECT_TRUE(arr[1].isNull());
    EXPECT_EQ(arr[0].surfaceId(), 11);
}

} // namespace
