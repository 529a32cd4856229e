// The body id of a part: made with the part, reaching the part's body, filed with
// its part reference only by file and undo filers, and handed to the part a
// replication makes.
#include "PartFixture.h"

#include "depid/TsFwBodyId.h"
#include "depmgr/DepResolverDb.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeDGraph.h>

namespace {

// Gives a null reference when the part cannot be opened. Callers take only the id from the result
// and open it themselves, so a failure shows up at their isOpen check.
DbRef<TsFwBodyId> bodyIdOf(const DbRef__TsFwPart& part)
{
    DbRef__TsFwPart p(part.id(), TsDb::kForRead);
    return p.isOpen() ? DbRef<TsFwBodyId>(p->bodyId().id()) : DbRef<TsFwBodyId>();
}

TEST_F(PartFixture, ANewPartHasABodyIdThatReachesItsBody)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "2,3,4");
    DbRef<TsFwBodyId> id(bodyIdOf(part).id(), TsDb::kForRead);
    ASSERT_TRUE(id.isOpen());
    EXPECT_EQ(id->part().id(), part.id());
    DbRef__TsFwPart p(part.id(), TsDb::kForRead);
    ASSERT_NE(p->getBody(), nullptr);
    // Compares pointers: the id must reach the very body the part holds, not an equal copy.
    EXPECT_EQ(id->body(), p->getBody());
    std::string text;
    id->printNodeSpecificData(text);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the text free.
    EXPECT_EQ(text.rfind("\nBody id for part\t: ", 0), 0u);
}

TEST_F(PartFixture, OnlyFileAndUndoFilersCarryThePartReference)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    DbRef<TsFwBodyId> id(bodyIdOf(part).id(), TsDb::kForRead);
    ASSERT_TRUE(id.isOpen());
    struct Case {
        const char* name;
        TsDb::FilerType kind;
        bool carries;
    };
    // The filer's kind decides whether the reference travels, for the same object and the same
    // calls.
    for (const Case& c : {Case{"file", TsDb::kFileFiler, true}, Case{"undo", TsDb::kUndoFiler, true},
                          Case{"deep clone", TsDb::kDeepCloneFiler, false},
                          Case{"wblock clone", TsDb::kWblockCloneFiler, false}}) {
        SCOPED_TRACE(c.name);
        TsDbDwgFiler filer(c.kind, db());
        ASSERT_EQ(id->dwgOutFields(&filer), Tsrn::eOk);
        TsFwBodyId back;
        // Writing leaves the filer at its end, so it is rewound before the same data is read into
        // a fresh object.
        filer.seek(0);
        ASSERT_EQ(back.dwgInFields(&filer), Tsrn::eOk);
        EXPECT_EQ(back.part().id() == part.id(), c.carries);
    }
}

TEST_F(PartFixture, AReplicaBecomesTheBodyIdOfTheResolversPart)
{
    DbRef__TsFwPart source = boxPart("0,0,0", "1,1,1");
    DbRef__TsFwPart target = boxPart("5,0,0", "6,1,1");
    // Kept from before either replication, to show that the first one leaves the target's body id
    // alone.
    const TsDbObjectId before = bodyIdOf(target).id();
    DbRef<TsFwBodyId> id(bodyIdOf(source).id(), TsDb::kForRead);
    ASSERT_TRUE(id.isOpen());

    DepResolverDb resolver{DbRef<TsMeDGraph>()};
    DbRef<TsMeDGrNode> out;
    // Without a target part the replica is only a copy.
    ASSERT_EQ(id->replicateNode(&resolver, db(), out), 0);
    EXPECT_EQ(bodyIdOf(target).id(), before);

    // From here on the resolver names a target, and the same call also hands the replica to that
    // part.
    resolver.SetPartRef(target);
    ASSERT_EQ(id->replicateNode(&resolver, db(), out), 0);
    ASSERT_FALSE(out.isNull());
    // The link is checked both ways: the target now names the replica as its body id, and below
    // the replica names the target, not the source, as its part.
    EXPECT_EQ(bodyIdOf(target).id(), out.id());
    DbRef<TsFwBodyId> replica(out.id(), TsDb::kForRead);
    ASSERT_TRUE(replica.isOpen());
    EXPECT_EQ(replica->part().id(), target.id());
}

} // namespace
