// Part instances as values (comparison with a part, clearing, hiding, deep-clone
// replication) and the browser's part tree records.
#include "PartFixture.h"

#include "app/TsFwEditorReactor.h"
#include "part/TsFwPartInstance.h"
#include "part/TsFwPartTree.h"
#include "part/TsFwPartTreeNode.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/TsMeStatus.h>

namespace {

// Ends the deep clone a test opened, whatever happens in the test.
struct CloneScope {
    // The map is passed by pointer, not copied here, so a test must declare it before the scope;
    // locals are destroyed in reverse order, which ends the clone while the map still exists.
    CloneScope(TsDb::DeepCloneType type, TsDbIdMapping* map) { TsFwEditorReactor::beginDeepClone(type, map); }
    ~CloneScope() { TsFwEditorReactor::endDeepClone(); }
};

TsDb::Visibility visibilityOf(const TsDbObjectId& id)
{
    // An id that does not open reads as invisible, so only a kVisible result shows that the part
    // was really there.
    DbRef<TsFwPart> p(id, TsDb::kForRead);
    return p.isOpen() ? p->visibility() : TsDb::kInvisible;
}

} // namespace

class PartTreeFixture : public PartFixture {
protected:
    // A line appended to model space: an object id standing in for a block reference.
    TsDbObjectId newEntity()
    {
        auto* line = new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0));
        TsDbBlockTableRecord* ms = nullptr;
        TsDbObjectId id;
        // When model space does not open, the caller gets the null id. The cases below use null
        // ids as path entries of their own, so a failure here would change what they test.
        if (tsdbOpenObject(ms, db()->modelSpaceId(), TsDb::kForWrite) != Tsrn::eOk)
            return id;
        ms->appendTsDbEntity(id, line);
        line->close();
        ms->close();
        return id;
    }
};

TEST_F(PartTreeFixture, AnInstanceEqualsItsPartOnlyWithoutAnOccurrence)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    const DbRef__TsFwPart other = boxPart("2,0,0", "3,1,1");
    // Built from a part alone, the instance takes the part's own id as the single entry of its
    // path.
    TsFwPartInstance inst(part);
    EXPECT_EQ(inst.idArray(), std::vector<TsDbObjectId>{part.id()});
    // The comparison yields an int. A path of just the part's id already counts as an occurrence,
    // so the instance differs from the bare part until the path is emptied.
    EXPECT_EQ(inst == part, 0);
    EXPECT_EQ(inst != part, 1);
    inst.setIdArray({});
    EXPECT_EQ(inst == part, 1);
    EXPECT_EQ(inst == other, 0);
    EXPECT_TRUE(TsFwPartInstance(DbRef__TsFwPart()).idArray().empty());

    TsFwPartInstance nested(part, {part.id(), newEntity()});
    nested.clear();
    EXPECT_TRUE(nested.part().isNull());
    EXPECT_TRUE(nested.idArray().empty());
    EXPECT_TRUE(nested.cachedTransform() == TsGeMatrix3d::kIdentity);
    EXPECT_EQ(nested, TsFwPartInstance::emptyInstance());
    // Comparing addresses shows that emptyInstance hands out one shared object instead of building
    // a new one per call.
    EXPECT_EQ(&TsFwPartInstance::emptyInstance(), &TsFwPartInstance::emptyInstance());
}

TEST_F(PartTreeFixture, BlankingAModelSpaceInstanceHidesAndShowsThePart)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    TsFwPartInstance inst(part);
    // The path holds only the part's id, with no block reference around it, so blanking acts on
    // the visibility of the part entity itself.
    inst.blank();
    EXPECT_EQ(visibilityOf(part.id()), TsDb::kInvisible);
    inst.unblank();
    EXPECT_EQ(visibilityOf(part.id()), TsDb::kVisible);
}

TEST_F(PartTreeFixture, ReplicatingOutsideADeepCloneCopiesTheInstance)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    TsFwPartInstance source(part, {part.id(), newEntity()});
    TsFwPartInstance copy;
    // No CloneScope is open here, so there is no id map to go through: part and path are taken
    // over unchanged and the copy equals its source.
    EXPECT_EQ(copy.replicateNode(source), TsMe::eOk);
    EXPECT_EQ(copy, source);
}

TEST_F(PartTreeFixture, ReplicatingDuringADeepCloneMapsThePartAndThePath)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    // No clone operation runs. An ordinary second box and extra lines play the clones, and the map
    // pairs them by hand with their sources.
    const DbRef__TsFwPart clone = boxPart("2,0,0", "3,1,1");
    const TsDbObjectId inner = newEntity(), innerClone = newEntity();
    const TsDbObjectId outer = newEntity(), outerClone = newEntity();
    TsDbIdMapping map(db(), db(), TsDb::kDcCopy);
    map.assign(TsDbIdPair(part.id(), clone.id(), true));
    map.assign(TsDbIdPair(inner, innerClone, true));
    map.assign(TsDbIdPair(outer, outerClone, true));
    CloneScope scope(TsDb::kDcCopy, &map);

    // Each path starts with the part, followed by block references. A null is tolerated in the
    // second place only: part, null, outer gives the two entries clone, outerClone, while a null
    // in the third place fails like an id the map does not hold.
    struct Case {
        const char* what;
        std::vector<TsDbObjectId> path;
        int status;
        std::vector<TsDbObjectId> expected;
    } cases[] = {
        {"part alone", {part.id()}, TsMe::eOk, {clone.id()}},
        {"nested", {part.id(), inner, outer}, TsMe::eOk, {clone.id(), innerClone, outerClone}},
        {"null second entry skipped", {part.id(), TsDbObjectId(), outer}, TsMe::eOk, {clone.id(), outerClone}},
        {"unmapped block reference", {part.id(), inner, newEntity()}, TsMe::eNotMapped, {}},
        {"null third entry", {part.id(), inner, TsDbObjectId()}, TsMe::eNotMapped, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TsFwPartInstance source(part, c.path);
        TsFwPartInstance copy;
        EXPECT_EQ(copy.replicateNode(source), c.status);
        // Failure is all or nothing: even when the part and the inner reference did map, the copy
        // ends with an empty path and a null part.
        EXPECT_EQ(copy.idArray(), c.expected);
        EXPECT_EQ(copy.part().id(), c.status == TsMe::eOk ? clone.id() : TsDbObjectId());
    }

    // A part the clone did not copy.
    TsFwPartInstance notCloned(boxPart("5,0,0", "6,1,1"));
    // The target starts out filled, so the comparison below shows that a failed replication
    // empties it and does not leave the old part in place.
    TsFwPartInstance copy(part);
    EXPECT_EQ(copy.replicateNode(notCloned), TsMe::eNotMapped);
    EXPECT_EQ(copy, TsFwPartInstance::emptyInstance());
}

TEST_F(PartTreeFixture, ATreeNodeFilesItsPartForFilesAndUndoOnly)
{
    EXPECT_STREQ(TsFwPartTreeNode::desc()->dxfName(), "TSRNPARTTREENODE");
    EXPECT_STREQ(TsFwPartTree::desc()->dxfName(), "TSRNPARTTREE");
    EXPECT_STREQ(TsFwPartTree::desc()->parentName(), "TsMeTree");
    EXPECT_EQ(TsFwPartTreeNode::desc(), TsFwPartTreeNode::desc());

    const DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    auto* node = new TsFwPartTreeNode;
    EXPECT_TRUE(node->part().isNull());
    TsDbObjectId id;
    ASSERT_EQ(db()->addTsDbObject(id, node), Tsrn::eOk);
    node->setPart(part);
    // Each kind of filer does a full round trip, since the node decides by filer type whether to
    // write the part and must decide the same way when reading. With the copy filer both calls
    // still succeed, but the part comes back null.
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler, TsDb::kCopyFiler}) {
        SCOPED_TRACE(kind);
        TsDbDwgFiler filer(kind, db());
        ASSERT_EQ(node->dwgOutFields(&filer), Tsrn::eOk);
        TsFwPartTreeNode back;
        // Writing and reading share one position, so the filer is rewound before the second node
        // reads what the first wrote.
        filer.seek(0);
        ASSERT_EQ(back.dwgInFields(&filer), Tsrn::eOk);
        EXPECT_EQ(back.part().id(), kind == TsDb::kCopyFiler ? TsDbObjectId() : part.id());
    }
    node->close();
}
