// Every new part gets an empty work-feature display manager, kept with the
// part through a save and reopen; its saved display groups go with it, into
// its copies too.
#include "PartFixture.h"

#include "depmgr/TsFwDepNodeDbContext.h"
#include "select/TsFwDisplayGroup.h"
#include "select/TsFwDisplayMgr.h"
#include "select/TsFwDisplayState.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/TsMeDGrNode.h>

#include <memory>

// Checks the display manager that belongs to a part: it exists and is empty in a new part, and
// groups added to it follow the part through saving, erasing, deep cloning and wblock. addGroup
// builds a group with its items in the database, and groupsOf reads a part's groups back into
// plain GroupView records. The tests compare such snapshots, which stay usable after the objects
// themselves are erased. Within one drawing objects are compared by id, but across a save by
// handle, since ids belong to a single open database.
TEST_F(PartFixture, ANewPartHasAnEmptyDisplayManagerThatSurvivesASave)
{
    DbRef__TsFwPart fromBox = boxPart("0,0,0", "10,10,10");
    TsDbObjectId empty;
    {
        // This part has no body, which shows that the manager does not depend on one. The block
        // ends the context before the parts are opened below.
        TsFwDepNodeDbContext ctx(db(), nullptr, 1);
        empty = TsFwPart::make(&ctx, static_cast<BODY*>(nullptr), db()->modelSpaceId()).id();
    }
    std::vector<std::string> handles;
    for (const TsDbObjectId& id : {fromBox.id(), empty}) {
        DbRef__TsFwPart p(id, TsDb::kForRead);
        ASSERT_TRUE(p.isOpen());
        DbRef<TsFwDisplayMgr> mgr(p->displayMgr().id(), TsDb::kForRead);
        ASSERT_TRUE(mgr.isOpen());
        EXPECT_STREQ(mgr->isA()->dxfName(), "WORKPLANEDISPLAYMGR");
        EXPECT_TRUE(mgr->group().isNull());
        EXPECT_TRUE(mgr->groups().isEmpty());
        handles.push_back(mgr->objectId().handle().toString());
    }
    // Different handles prove that the two parts do not share one manager.
    EXPECT_NE(handles[0], handles[1]);

    ASSERT_EQ(db()->saveAs(file("mgr.dwg").c_str()), Tsrn::eOk);
    // The database is created without default contents because readDwgFile fills it from the file.
    TsDbDatabase back(false, true);
    ASSERT_EQ(back.readDwgFile(file("mgr.dwg").c_str()), Tsrn::eOk);
    TsDbObjectId partId;
    // The handle is stored in the drawing, so it finds the same part in the reopened database,
    // where the old id means nothing.
    ASSERT_EQ(back.getTsDbObjectId(partId, false, fromBox.id().handle()), Tsrn::eOk);
    DbRef__TsFwPart p(partId, TsDb::kForRead);
    ASSERT_TRUE(p.isOpen());
    DbRef<TsFwDisplayMgr> mgr(p->displayMgr().id(), TsDb::kForRead);
    ASSERT_TRUE(mgr.isOpen());
    EXPECT_EQ(mgr->objectId().handle().toString(), handles[0]);
}

namespace {

// A display group of the part's manager holding one item per entity (all
// shown but the last); the group's id.
TsDbObjectId addGroup(const DbRef__TsFwPart& part, const char* name, const std::vector<TsDbObjectId>& entities)
{
    // The temporary reference lives only for this statement, so the part is not held open while
    // its group is built.
    const TsDbObjectId mgrId = DbRef__TsFwPart(part.id(), TsDb::kForRead)->displayMgr().id();
    TsDbDatabase* db = mgrId.database();
    auto* group = new TsFwDisplayGroup;
    // The group must be in the database first, because its objectId is needed below to attach it
    // to the manager.
    EXPECT_NE(group->addToDatabase(1, db), nullptr);
    group->setName(name);
    for (std::size_t i = 0; i < entities.size(); ++i) {
        // The flag is true while another entity follows: {a, b} gives a shown and b hidden, and a
        // single entity is hidden.
        auto* state = new TsFwDisplayState(DbRef<TsDbEntity>(entities[i]), i + 1 < entities.size());
        EXPECT_NE(state->addToDatabase(1, db), nullptr);
        group->appendState(DbRef<TsFwDisplayState>(state->objectId()));
        state->close();
    }
    const TsDbObjectId id = group->objectId();
    group->close();
    // The manager is opened only after the group is closed, and it receives a reference by id, not
    // the pointer.
    DbRef<TsFwDisplayMgr> mgr(mgrId, TsDb::kForWrite);
    mgr->appendGroup(DbRef<TsFwDisplayGroup>(id));
    return id;
}

// Name, then per item its entity and flag, of each group of the part's manager.
struct GroupView {
    TsDbObjectId id;
    std::string name;
    // These lists and shown run in parallel: index j describes the same item in all three.
    std::vector<TsDbObjectId> items, entities;
    std::vector<bool> shown;
};

// Groups come back in the manager's order. A part or manager that cannot be reached gives an empty
// list, whereas an unreadable group still gets an entry with its id, so the number of groups stays
// true.
std::vector<GroupView> groupsOf(const TsDbObjectId& part)
{
    std::vector<GroupView> out;
    DbRef__TsFwPart p(part, TsDb::kForRead);
    const auto* mgr = p.isOpen() ? TsFwDisplayMgr::cast(tsmePeekObject(p->displayMgr().id())) : nullptr;
    if (mgr == nullptr)
        return out;
    for (int i = 0; i < mgr->groups().length(); ++i) {
        const auto* g = TsFwDisplayGroup::cast(tsmePeekObject(mgr->groups()[i].id()));
        GroupView v;
        v.id = mgr->groups()[i].id();
        if (g != nullptr) {
            v.name = g->name();
            for (int j = 0; j < g->states().length(); ++j) {
                const auto* s = TsFwDisplayState::cast(tsmePeekObject(g->states()[j].id()));
                v.items.push_back(g->states()[j].id());
                // An unreadable item adds a null entity and a false flag, which keeps the parallel
                // lists equally long.
                v.entities.push_back(s ? s->entity().id() : TsDbObjectId());
                v.shown.push_back(s && s->isVisible());
            }
        }
        out.push_back(v);
    }
    return out;
}

} // namespace

TEST_F(PartFixture, DisplayGroupsKeepTheirItemsThroughASaveAndGoWithTheirManager)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "10,10,10");
    const TsDbObjectId a = append(db()->modelSpaceId(), new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0)));
    const TsDbObjectId b = append(db()->modelSpaceId(), new TsDbLine(TsGePoint3d(0, 1, 0), TsGePoint3d(1, 1, 0)));
    addGroup(part, "front", {a, b});
    // A group without items must survive as well, not only one with contents.
    addGroup(part, "none", {});

    ASSERT_EQ(db()->saveAs(file("groups.dwg").c_str()), Tsrn::eOk);
    TsDbDatabase back(false, true);
    ASSERT_EQ(back.readDwgFile(file("groups.dwg").c_str()), Tsrn::eOk);
    TsDbObjectId partId;
    ASSERT_EQ(back.getTsDbObjectId(partId, false, part.id().handle()), Tsrn::eOk);
    const std::vector<GroupView> read = groupsOf(partId);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, "front");
    ASSERT_EQ(read[0].entities.size(), 2u);
    EXPECT_EQ(read[0].entities[0].handle(), a.handle());
    EXPECT_EQ(read[0].entities[1].handle(), b.handle());
    EXPECT_EQ(read[0].shown, (std::vector<bool>{true, false}));
    EXPECT_EQ(read[1].name, "none");
    EXPECT_TRUE(read[1].items.empty());

    // Erasing the manager erases its groups and their items.
    const std::vector<GroupView> groups = groupsOf(part.id());
    {
        // The snapshot above has to come first, since it supplies the ids of the groups and items
        // to test once the manager is gone.
        DbRef<TsFwDisplayMgr> mgr(DbRef__TsFwPart(part.id(), TsDb::kForRead)->displayMgr().id(), TsDb::kForWrite);
        ASSERT_EQ(mgr->erase(), Tsrn::eOk);
    }
    for (const GroupView& g : groups) {
        EXPECT_TRUE(g.id.isErased()) << g.name;
        for (const TsDbObjectId& item : g.items)
            EXPECT_TRUE(item.isErased()) << g.name;
    }
}

// A copy of a part gets display groups of its own, replicas of the source's,
// whose items name the clones of the entities copied with it.
TEST_F(PartFixture, ACopyGetsReplicasOfTheDisplayGroupsNamingTheEntitiesCopiedWithIt)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "10,10,10");
    const TsDbObjectId copied = append(db()->modelSpaceId(), new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0)));
    const TsDbObjectId left = append(db()->modelSpaceId(), new TsDbLine(TsGePoint3d(0, 1, 0), TsGePoint3d(1, 1, 0)));
    addGroup(part, "front", {copied, left});
    addGroup(part, "none", {});
    // This group names only the line that is not copied, so its replica must refer to the original
    // entity.
    addGroup(part, "back", {left});
    const std::vector<GroupView> before = groupsOf(part.id());

    TsDbIdMapping map(db(), db(), TsDb::kDcCopy);
    // Only the first line and the part are cloned; the second line is deliberately kept out of the
    // set.
    ASSERT_EQ(db()->deepCloneObjects({copied, part.id()}, db()->modelSpaceId(), map), Tsrn::eOk);
    // The map leads from a source id to its clone, and the null checks below make sure both were
    // really cloned.
    const TsDbObjectId copy = map.lookup(part.id());
    const TsDbObjectId lineClone = map.lookup(copied);
    ASSERT_FALSE(copy.isNull());
    ASSERT_FALSE(lineClone.isNull());

    const std::vector<GroupView> after = groupsOf(copy);
    ASSERT_EQ(after.size(), 3u);
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(before[i].name);
        EXPECT_EQ(after[i].name, before[i].name);
        // Equal names with different ids show that the copy owns replicas and does not share the
        // source's groups.
        EXPECT_NE(after[i].id, before[i].id);
        EXPECT_EQ(after[i].shown, before[i].shown);
        ASSERT_EQ(after[i].items.size(), before[i].items.size());
        for (std::size_t j = 0; j < after[i].items.size(); ++j)
            EXPECT_NE(after[i].items[j], before[i].items[j]);
    }
    // In "front", {copied, left} becomes {lineClone, left}: a reference is redirected only when
    // its entity was cloned along.
    EXPECT_EQ(after[0].entities, (std::vector<TsDbObjectId>{lineClone, left}));
    EXPECT_EQ(after[2].entities, (std::vector<TsDbObjectId>{left}));
    // The source keeps its own groups as they were.
    const std::vector<GroupView> source = groupsOf(part.id());
    // The source is read again after the clone, because redirecting references must not have
    // touched its own items.
    ASSERT_EQ(source.size(), 3u);
    EXPECT_EQ(source[0].id, before[0].id);
    EXPECT_EQ(source[0].entities, (std::vector<TsDbObjectId>{copied, left}));
}

// A wblock takes the groups into the written drawing.
TEST_F(PartFixture, AWblockWritesThePartsDisplayGroupsIntoTheOtherDrawing)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "10,10,10");
    addGroup(part, "front", {});
    TsDbDatabase* raw = nullptr;
    ASSERT_EQ(db()->wblock(raw, std::vector<TsDbObjectId>{part.id()}), Tsrn::eOk);
    // The database returned by wblock belongs to the caller, so it is put under a smart pointer at
    // once.
    std::unique_ptr<TsDbDatabase> out(raw);
    TsDbObjectId written;
    TsDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(tsdbOpenObject(ms, out->modelSpaceId(), TsDb::kForRead), Tsrn::eOk);
    for (const TsDbObjectId& id : ms->entityIds())
        if (DbRef__TsFwPart(id, TsDb::kForRead).isOpen())
            written = id;
    ms->close();
    const std::vector<GroupView> groups = groupsOf(written);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].name, "front");
    // The group must live in the written drawing; an id of the source database would mean that the
    // reference was not translated.
    EXPECT_EQ(groups[0].id.database(), out.get());
}
