// Clones of a part take its model along: a copy is a part of its own (base
// feature, body id, parameter scope, face tags naming its own features) and
// the source stays as it was; inserts replicate at their end; the other clone
// kinds make what they make of a body.
#include "PartFixture.h"

#include "app/TsFwAppl.h"
#include "app/TsFwEditorReactor.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/TsFwBodyId.h"
#include "depmgr/TsFwDepEdgeParametricBooleanOrdering.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNode.h"
#include "feature/TsFwParentFeatureIdList.h"
#include "feature/toolbody/TsFwParametricBoolean.h"
#include "params/TsFwMetaTable.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamTable.h"
#include "params/TsFwParamVersion.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamScope.h"
#include "part/FwPartTags.h"
#include "part/TsFwBase.h"
#include "part/TsFwStaticData.h"
#include "app/TsFwDocInfo.h"
#include "PartTestSupport.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/TsDbKernelHooks.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/TsImAppReactor.h>
#include <tsme/TsMeDatabase.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeQueues.h>
#include <tsme/TsMeScope.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeStateMgr.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsRnOutput.h>

#include <gkr/topology.h>

#include <memory>
#include <set>

namespace {

// Builds box parts in a drawing, clones them by command, by deep clone, by wblock or by insert,
// and checks the model that arrives. A test makes its source with taggedBox, finds the result
// through the id mapping or partsOf, and hands the id to expectWhole or expectOwnTable, which
// reopen the objects and follow their references. Parts pile up in the fixture's drawing during a
// test, so expected counts include the source. The checks run on source and clone alike, since a
// clone that shares an object with its source would look right until one of them changes. Some
// tests skip the host and drive the clone callbacks by hand, where the order begin, owner, clone,
// translate, end matters.
class PartClone : public PartFixture {
protected:
    // A box part whose faces are tagged by its base, as an update tags them.
    DbRef__TsFwPart taggedBox(const char* a, const char* b)
    {
        const DbRef__TsFwPart part = boxPart(a, b);
        DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
        ENTITY_LIST faces;
        api_get_faces(p->getBody(), faces);
        // The tag hangs on the face's surface, not on the face, and attaches itself to the owner
        // given to its constructor, so the pointer is not kept. A box has six faces, so the
        // numbers run from 1 to 6, and expectWhole later counts six tags.
        for (int i = 0; i < faces.count(); ++i)
            new ATTRIB_STAG(static_cast<FACE*>(faces[i])->geometry(), TsFwParentFeatureIdList(),
                            DbRef__TsFwFeature(p->base().id()), i + 1);
        return part;
    }
    // A feature of `user` that combines `tool`'s body: a parametric-boolean
    // ordering edge from it to the tool's base. The feature's id.
    TsDbObjectId combine(const DbRef__TsFwPart& user, const DbRef__TsFwPart& tool)
    {
        // The new feature goes to the end of the user's list, behind the base, so a part that has
        // been through here holds more than its base and no longer fits expectWhole, which wants
        // exactly one feature.
        const DbRef__TsFwFeature feature(graphNode(user));
        installAtEnd(user, feature.id());
        const TsDbObjectId toolBase = DbRef__TsFwPart(tool.id(), TsDb::kForRead)->base().id();
        // The edge must be in the database before it can be linked, because connectNode takes it
        // by id. It is closed first so that this function does not hold it open while the graph
        // works on it.
        auto* edge = new TsFwDepEdgeParametricBooleanOrdering;
        TsDbObjectId edgeId;
        EXPECT_EQ(db()->addTsDbObject(edgeId, edge), Tsrn::eOk);
        edge->close();
        // The node that connectNode is called on is the dependent one, and the node passed in
        // becomes its predecessor. Here the feature therefore comes after the tool's base.
        TsMeWriteAccess access(feature.id());
        EXPECT_EQ(TsMeDGrNode::cast(access.object())
                      ->connectNode(DbRef<TsMeDGrEdgeNode>(edgeId), DbRef<TsMeDGrNode>(toolBase)),
                  TsMe::eOk);
        return feature.id();
    }
    // Copies the ids in the order getToolBodies gives them and drops no duplicates, so comparing
    // the result with a one-element vector also fails when a tool body is listed twice.
    static std::vector<TsDbObjectId> toolBodiesOf(const TsDbObjectId& part)
    {
        DbRefTsMeValArray<TsFwPart> tools;
        DbRef__TsFwPart(part, TsDb::kForRead)->getToolBodies(tools);
        std::vector<TsDbObjectId> out;
        for (int i = 0; i < tools.length(); ++i)
            out.push_back(tools[i].id());
        return out;
    }
    // Lists the parts in the order model space holds its entities. Tests that take parts[1] or
    // parts[2] as the newest one depend on that order, while the COPY tests compare with the
    // source's id instead.
    static std::vector<TsDbObjectId> partsOf(TsDbDatabase& d)
    {
        std::vector<TsDbObjectId> out;
        TsDbBlockTableRecord* ms = nullptr;
        if (tsdbOpenObject(ms, d.modelSpaceId(), TsDb::kForRead) != Tsrn::eOk)
            return out;
        // Opening as a part doubles as the type test: a line in model space does not open this way
        // and is passed over.
        for (const TsDbObjectId& id : ms->entityIds())
            if (DbRef__TsFwPart(id, TsDb::kForRead).isOpen())
                out.push_back(id);
        ms->close();
        return out;
    }
    // Makes the part table-driven: a table whose parameter section drives the
    // part's parameter "len" (12), with the versions "small" (len 10) and
    // "large" (len 20), "small" active. The table's id.
    TsDbObjectId driveByTable(const DbRef__TsFwPart& part)
    {
        const DbRef<TsFwParamScope> scope = DbRef__TsFwPart(part.id(), TsDb::kForRead)->paramScope();
        DbRef<TsFwParam> len;
        // The parameter starts at 12, a value that neither version holds, so reading 10 afterwards
        // proves that the table has driven it.
        EXPECT_EQ(TsFwParam::make(len, "len", scope, "12"), Fw::eOk);
        TsDbObjectId tableId, sectionId;
        auto* table = new TsFwMetaTable(DbRef<TsFwSpreadsheet>(), 0, 1);
        EXPECT_EQ(part.id().database()->addTsDbObject(tableId, table), Tsrn::eOk);
        table->close();
        auto* section = new TsFwParamTable(DbRef<TsFwMetaTable>(), scope, "Sheet1", "A1");
        // The section is created with an empty table reference but with the part's own scope. It
        // is joined to the table by addSection further down, once its versions are in.
        EXPECT_EQ(part.id().database()->addTsDbObject(sectionId, section), Tsrn::eOk);
        // There is one variable, so each version below carries one value, matched to it by
        // position.
        EXPECT_EQ(section->populateVariables({"len"}), Fw::eOk);
        // The order of the pairs matters: expectOwnTable expects the version names back as
        // "small", then "large".
        for (const auto& [name, value] : {std::pair{"small", "10"}, std::pair{"large", "20"}}) {
            auto* version = new TsFwParamVersion(name, {value});
            TsDbObjectId versionId;
            EXPECT_EQ(part.id().database()->addTsDbObject(versionId, version), Tsrn::eOk);
            version->close();
            EXPECT_EQ(section->addVersion(versionId), Fw::eOk);
        }
        // The section stayed open for writing while the versions were added and has to be closed
        // before the table takes it by id.
        section->close();
        {
            // The braces end the write access to the table before attachTable receives it.
            DbRef<TsFwMetaTable> t(tableId, TsDb::kForWrite);
            EXPECT_EQ(t->addSection(DbRef<TsFwTableSection>(sectionId), 0), Fw::eOk);
            // Activating "small" pushes the value 10 into "len", replacing the 12 it was made
            // with. The section must already be in the table, since it holds the versions.
            EXPECT_EQ(t->activate("small", 1, 0), Fw::eOk);
        }
        EXPECT_EQ(DbRef__TsFwPart(part.id(), TsDb::kForWrite)->attachTable(DbRef<TsFwMetaTable>(tableId)), Fw::eOk);
        return tableId;
    }
    // The part's one parameter ("len", or the copy's replica of it; copies
    // name their replicas afresh).
    static TsDbObjectId lenOf(const TsDbObjectId& part)
    {
        DbRef<TsFwParamScope> scope(DbRef__TsFwPart(part, TsDb::kForRead)->paramScope().id(), TsDb::kForRead);
        std::vector<TsDbObjectId> params;
        if (scope.isOpen())
            scope->listParams(params, 0, 0);
        // Anything but exactly one parameter gives the null id, so a copy that lost its parameter
        // or gained a second one shows up as a mismatch in expectOwnTable and as -1 from len.
        return params.size() == 1 ? params[0] : TsDbObjectId();
    }
    // Its value (-1 without one).
    static double len(const TsDbObjectId& part)
    {
        const TsDbObjectId p = lenOf(part);
        // The values used in these tests are 10, 12 and 20, so -1 cannot be mistaken for a real
        // result.
        double v = -1.0;
        if (!p.isNull())
            DbRef<TsFwParam>(p, TsDb::kForRead)->getResult(v);
        return v;
    }
    // Checks that the part is driven by a table of its own: another object
    // than `other`'s, in the part's drawing, whose section drives the part's
    // own scope and parameter.
    static void expectOwnTable(const TsDbObjectId& part, const TsDbObjectId& otherTable)
    {
        // A failed ASSERT leaves this helper but not the test that called it, so the caller's
        // later checks still run.
        DbRef__TsFwPart ref(part, TsDb::kForRead);
        ASSERT_TRUE(ref.isOpen());
        // Going through a const pointer limits the calls below to const members, so reading the
        // table reference cannot modify the part.
        const TsFwPart* p = ref.get();
        EXPECT_TRUE(p->isTableDriven());
        const TsDbObjectId tableId = p->table().id();
        ASSERT_FALSE(tableId.isNull());
        EXPECT_NE(tableId, otherTable);
        // After a clone into another drawing, a reference still pointing at the source drawing's
        // table would be non-null and might look valid; comparing the databases catches it.
        EXPECT_EQ(tableId.database(), part.database());
        const auto* table = TsFwMetaTable::cast(tsmePeekObject(tableId));
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->sections().size(), 1u);
        const auto* section = TsFwParamTable::cast(tsmePeekObject(table->sections()[0]));
        ASSERT_NE(section, nullptr);
        // This closes the circle: the part names the table, the table names the section, and the
        // section must name that same table and the part's own scope. A section still tied to the
        // source's scope would drive the source's parameter.
        EXPECT_EQ(section->table().id(), tableId);
        EXPECT_EQ(section->scope().id(), p->paramScope().id());
        ASSERT_EQ(section->params().size(), 1u);
        // The section's parameter must be the one found through the part's scope. Value checks
        // alone would miss a section that points at the source's parameter while both hold 10.
        EXPECT_EQ(section->params()[0], lenOf(part));
        std::vector<std::string> names;
        table->getVersions(names);
        EXPECT_EQ(names, (std::vector<std::string>{"small", "large"}));
    }
    static TsDbObjectId tableOf(const TsDbObjectId& part)
    {
        DbRef__TsFwPart ref(part, TsDb::kForRead);
        // A part that does not open gives the null id, which activate then turns into an error
        // status.
        return ref.isOpen() ? static_cast<const TsFwPart*>(ref.get())->table().id() : TsDbObjectId();
    }
    static Fw::Status activate(const TsDbObjectId& part, const char* version)
    {
        DbRef<TsFwMetaTable> t(tableOf(part), TsDb::kForWrite);
        // A missing table is reported as eGenericError, so the callers' comparison with eOk fails
        // instead of a null object being used.
        return t.isOpen() ? t->activate(version, 1, 0) : Fw::eGenericError;
    }
    // Checks that the part's model is its own and lives in its own drawing.
    static void expectWhole(const TsDbObjectId& id, const TsDbObjectId& source, double volumeWanted)
    {
        DbRef__TsFwPart part(id, TsDb::kForRead);
        // Stops at an id that names no part, such as the null id left when the mapping has no
        // entry for the source.
        ASSERT_TRUE(part.isOpen());
        DbRef__TsFwPart src(source, TsDb::kForRead);
        const TsDbObjectId mine[] = {part->base().id(), part->bodyId().id(), part->paramScope().id(),
                                     part->displayMgr().id()};
        // The four objects must exist and lie in the same drawing as the part. For a wblock or an
        // insert this finds references that still lead into the source drawing.
        for (const TsDbObjectId& o : mine) {
            EXPECT_FALSE(o.isNull());
            EXPECT_EQ(o.database(), id.database());
        }
        // Callers pass a null source to check a part by itself, as they do for the original after
        // a clone; the comparisons are skipped then.
        if (src.isOpen()) {
            EXPECT_NE(part->base().id(), src->base().id());
            EXPECT_NE(part->bodyId().id(), src->bodyId().id());
            EXPECT_NE(part->paramScope().id(), src->paramScope().id());
        }
        // The model must hold the base and nothing else, so this helper suits parts straight from
        // taggedBox, not parts that were given further features.
        ASSERT_EQ(part->getAllFeatures().length(), 1);
        EXPECT_EQ(part->getAllFeatures()[0].id(), part->base().id());
        // The body id must point back to this part. One copied without being translated would
        // still name the source.
        EXPECT_EQ(DbRef<TsFwBodyId>(part->bodyId().id(), TsDb::kForRead)->part().id(), id);
        EXPECT_NEAR(volume(part->getBody()), volumeWanted, 1e-6);
        FwPartTags tags(part->getBody(), nullptr, 0);
        // Six tags for the six faces of a box, so both a lost tag and a doubled one are noticed.
        ASSERT_EQ(tags.faceTags().size(), 6u);
        // Each tag must name this part's base. A tag copied byte for byte with the body would
        // still name the source's base, though the geometry and the volume would be right.
        for (ENTITY* e : tags.faceTags())
            EXPECT_EQ(static_cast<ATTRIB_STAG*>(e)->featureId().leafFeature().id(), part->base().id());
        // The part must also be registered with the dependency manager of its own drawing; being
        // in model space is not enough.
        DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(id.database()).id(), TsDb::kForWrite);
        TsFwDepMgr::PartArray locals;
        mgr->getLocalParts(locals);
        EXPECT_TRUE(locals.contains(id));
    }
};

TEST_F(PartClone, CopyMakesAPartOfItsOwnAndLeavesTheSourceAsItWas)
{
    const DbRef__TsFwPart source = taggedBox("0,0,0", "2,3,4");
    const TsDbObjectId base = DbRef__TsFwPart(source.id(), TsDb::kForRead)->base().id();
    // The answers are the part's handle, an empty one to end the selection, the base point, the
    // second point and an empty one to end the command. The copy is therefore shifted by 10 along
    // x.
    ASSERT_TRUE(command({"COPY", source.id().handle().toString(), "", "0,0,0", "10,0,0", ""}));
    const std::vector<TsDbObjectId> parts = partsOf(*db());
    ASSERT_EQ(parts.size(), 2u);
    const TsDbObjectId copy = parts[0] == source.id() ? parts[1] : parts[0];
    // The box measures 2 by 3 by 4, hence the volume 24.
    expectWhole(copy, source.id(), 24.0);
    // The source is given no partner to compare with; only its own completeness is checked.
    expectWhole(source.id(), TsDbObjectId(), 24.0);
    // Being whole is not enough for the source: it must still have the very base it had before the
    // copy.
    EXPECT_EQ(DbRef__TsFwPart(source.id(), TsDb::kForRead)->base().id(), base);
    // The copy moved, the source did not.
    box moved = get_body_box(DbRef__TsFwPart(copy, TsDb::kForRead)->getBody());
    box kept = get_body_box(DbRef__TsFwPart(source.id(), TsDb::kForRead)->getBody());
    EXPECT_NEAR(moved.low().x(), 10.0, 1e-9);
    EXPECT_NEAR(kept.low().x(), 0.0, 1e-9);
}

TEST_F(PartClone, CopyGivesTheCopyTheScopesParametersAndCounters)
{
    const DbRef__TsFwPart source = taggedBox("0,0,0", "2,3,4");
    const DbRef<TsFwParamScope> scope = DbRef__TsFwPart(source.id(), TsDb::kForRead)->paramScope();
    DbRef<TsFwParam> p;
    ASSERT_EQ(TsFwParam::make(p, "len", scope, "12"), Fw::eOk);
    {
        // The write access ends with the braces, before COPY has to read the scope. The 7 is an
        // arbitrary mark that a freshly made scope is not expected to show.
        TsMeWriteAccess access(scope.id());
        TsFwParamScope::cast(access.object())->setDCounter(7);
    }
    ASSERT_TRUE(command({"COPY", source.id().handle().toString(), "", "0,0,0", "10,0,0", ""}));
    const std::vector<TsDbObjectId> parts = partsOf(*db());
    ASSERT_EQ(parts.size(), 2u);
    const TsDbObjectId copy = parts[0] == source.id() ? parts[1] : parts[0];
    DbRef<TsFwParamScope> mine(DbRef__TsFwPart(copy, TsDb::kForRead)->paramScope().id(), TsDb::kForRead);
    ASSERT_TRUE(mine.isOpen());
    std::vector<TsDbObjectId> params;
    mine->listParams(params, 0, 0);
    ASSERT_EQ(params.size(), 1u);
    DbRef<TsFwParam> replica(params[0], TsDb::kForRead);
    // A new id with the same value 12 shows a replica, not a second reference to the source's
    // parameter.
    EXPECT_NE(params[0], p.id());
    double v = 0.0;
    ASSERT_EQ(replica->getResult(v), Fw::eOk);
    EXPECT_DOUBLE_EQ(v, 12.0);
    // The replica keeps the name the user gave; generated names continue the
    // source's counter.
    EXPECT_EQ(replica->name(), "len");
    EXPECT_EQ(mine->getDCounter(), 7);
    // The source's scope must still resolve "len" to the original parameter, since both scopes now
    // hold that name.
    EXPECT_EQ(DbRef<TsFwParamScope>(scope.id(), TsDb::kForRead)->lookup("len").id(), p.id());
}

// One row per clone kind, on a box part cloned by the host into model space.
struct CloneCase {
    // Shown by SCOPED_TRACE, so a failure names the clone kind it belongs to.
    const char* name;
    TsDb::DeepCloneType type;
    // Replicated means a complete model at once. InsertPending means a part that still has no base
    // of its own. Solid means a plain solid in the part's place, with no clone mapped for the
    // part. Nothing means that no clone is mapped at all.
    enum { Replicated, InsertPending, Solid, Nothing } expect;
};

TEST_F(PartClone, EachCloneKindMakesWhatItShould)
{
    const CloneCase cases[] = {
        {"copy", TsDb::kDcCopy, CloneCase::Replicated},
        {"block", TsDb::kDcBlock, CloneCase::Replicated},
        {"objects", TsDb::kDcObjects, CloneCase::Replicated},
        {"explode", TsDb::kDcExplode, CloneCase::Solid},
        {"insert", TsDb::kDcInsert, CloneCase::InsertPending},
        {"insert copy", TsDb::kDcInsertCopy, CloneCase::InsertPending},
        {"xref bind", TsDb::kDcXrefBind, CloneCase::Nothing},
        {"symbol merge", TsDb::kDcSymTableMerge, CloneCase::Nothing},
    };
    // Each round adds another source to the same drawing and leaves the earlier results there, so
    // the checks go by id and not by the number of parts.
    for (const CloneCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DbRef__TsFwPart source = taggedBox("0,0,0", "2,3,4");
        TsDbIdMapping map(db(), db(), c.type);
        ASSERT_EQ(db()->deepCloneObjects({source.id()}, db()->modelSpaceId(), map), Tsrn::eOk);
        // compute looks up the pair's key and fills in its value. Without an entry the id stays
        // null, which is what the Solid and Nothing rows expect.
        TsDbIdPair pair(source.id(), TsDbObjectId(), false);
        const TsDbObjectId made = map.compute(pair) ? pair.value() : TsDbObjectId();
        switch (c.expect) {
        case CloneCase::Replicated:
            expectWhole(made, source.id(), 24.0);
            break;
        case CloneCase::InsertPending: {
            DbRef__TsFwPart part(made, TsDb::kForRead);
            ASSERT_TRUE(part.isOpen());
            // The part exists but its model is put off, so calling expectWhole here would fail on
            // the missing base.
            EXPECT_TRUE(part->isInInsertTransform());
            EXPECT_TRUE(part->base().isNull()); // replicated at the insert's end
            break;
        }
        case CloneCase::Solid: {
            bool solid = false;
            // The solid is not entered as the part's clone, so it cannot be found under the
            // source's id and every pair of the mapping is searched.
            for (const TsDbIdPair& p : map.pairs())
                solid = solid || TsDb3dSolid::cast(tsmePeekObject(p.value())) != nullptr;
            EXPECT_TRUE(solid);
            EXPECT_TRUE(made.isNull());
            break;
        }
        case CloneCase::Nothing:
            EXPECT_TRUE(made.isNull());
            break;
        }
        // The source keeps its own model whatever the kind.
        expectWhole(source.id(), TsDbObjectId(), 24.0);
        // And no command state stays behind.
        EXPECT_EQ(DbRef__TsFwPart(source.id(), TsDb::kForRead)->getCommandState(TsFwPart::kDeepClone), 0);
    }
}

TEST_F(PartClone, AnAlreadyClonedPartAnswersItsCloneWithoutASecondReplication)
{
    const DbRef__TsFwPart source = taggedBox("0,0,0", "2,3,4");
    TsDbIdMapping map(db(), db(), TsDb::kDcCopy);
    // The same id is listed twice on purpose. The second request must be answered from the
    // mapping, leaving the source and one copy: two parts in model space and two known to the
    // manager.
    ASSERT_EQ(db()->deepCloneObjects({source.id(), source.id()}, db()->modelSpaceId(), map), Tsrn::eOk);
    EXPECT_EQ(partsOf(*db()).size(), 2u);
    DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db()).id(), TsDb::kForWrite);
    TsFwDepMgr::PartArray locals;
    mgr->getLocalParts(locals);
    EXPECT_EQ(locals.length(), 2);
}

TEST_F(PartClone, ACopyOrWblockThatCannotTakeTheWholeModelIsRefusedAndLeavesNothingBehind)
{
    const DbRef__TsFwPart source = taggedBox("0,0,0", "2,3,4");
    // A feature list that names an object of another class (a line): the
    // model cannot be replicated whole.
    TsDbObjectId line;
    {
        auto* l = new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0));
        TsDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(tsdbOpenObject(ms, db()->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
        ASSERT_EQ(ms->appendTsDbEntity(line, l), Tsrn::eOk);
        l->close();
        ms->close();
        // The line is complete and closed before the part is opened. Its id then goes in at the
        // index equal to the list's length, that is, behind the last feature.
        DbRef__TsFwPart p(source.id(), TsDb::kForWrite);
        TsFwFeatureTsMeDbRefArray odd;
        odd.append(line);
        p->installAtFeatureIdx(p->getAllFeatures().length(), odd);
    }
    // Counted after the feature list was altered and before any clone, so an equal count later
    // means that the refused clones left no nodes in the graph.
    const int nodes = DbRef<TsFwDepMgr>(TsFwAppl::getDepMgr(db()).id(), TsDb::kForRead)->getGraphNodes().length();
    TsDbIdMapping map(db(), db(), TsDb::kDcCopy);
    EXPECT_NE(db()->deepCloneObjects({source.id()}, db()->modelSpaceId(), map), Tsrn::eOk);
    // One part is the source alone: a part made before the refusal must have been removed again.
    EXPECT_EQ(partsOf(*db()).size(), 1u);
    EXPECT_EQ(DbRef<TsFwDepMgr>(TsFwAppl::getDepMgr(db()).id(), TsDb::kForRead)->getGraphNodes().length(), nodes);
    TsDbDatabase* raw = nullptr;
    EXPECT_NE(db()->wblock(raw), Tsrn::eOk);
    // Taking ownership at once frees the drawing if a wblock hands one back against expectation;
    // the next line then reports it.
    std::unique_ptr<TsDbDatabase> out(raw);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(DbRef<TsFwDepMgr>(TsFwAppl::getDepMgr(db()).id(), TsDb::kForRead)->getGraphNodes().length(), nodes);
}

TEST_F(PartClone, AWblockOfOnePartInsertsWholeIntoAnotherDrawing)
{
    const DbRef__TsFwPart source = taggedBox("0,0,0", "2,3,4");
    // A second, smaller part that must stay behind. The written drawing may hold one part only,
    // and the volume 24 tells the wanted part from this one of volume 1.
    taggedBox("10,0,0", "11,1,1");
    TsDbDatabase* raw = nullptr;
    ASSERT_EQ(db()->wblock(raw, std::vector<TsDbObjectId>{source.id()}), Tsrn::eOk);
    std::unique_ptr<TsDbDatabase> out(raw);
    ASSERT_EQ(partsOf(*out).size(), 1u);
    // Into this drawing again, as INSERT of that drawing does.
    ASSERT_EQ(db()->insert(TsGeMatrix3d::translation(TsGeVector3d(0, 10, 0)), out.get()), Tsrn::eOk);
    const std::vector<TsDbObjectId> parts = partsOf(*db());
    // Two parts were here and one was inserted, which makes three; the inserted one was appended
    // last and so stands at index 2.
    ASSERT_EQ(parts.size(), 3u);
    expectWhole(parts[2], source.id(), 24.0);
    // Unlike a bare deep clone of kind kDcInsert, which leaves the part waiting, a completed
    // insert must have replicated the model and cleared this state.
    EXPECT_FALSE(DbRef__TsFwPart(parts[2], TsDb::kForRead)->isInInsertTransform());
}

// The engine objects of a part's model (base feature, body id, parameter scope)
// belong to the engine scope of the drawing that holds them.
void expectInScopeOf(const TsDbObjectId& part, TsDbDatabase* db)
{
    DbRef__TsFwPart p(part, TsDb::kForRead);
    ASSERT_TRUE(p.isOpen());
    TsMeScope* scope = TsMeDatabase::getScope(db);
    for (const TsDbObjectId& id : {p->base().id(), p->bodyId().id(), p->paramScope().id()}) {
        const auto* object = TsMeObject::cast(tsmePeekObject(id));
        ASSERT_NE(object, nullptr);
        // Membership is checked from both sides: the object names the scope and the scope lists
        // the object. An object carried over with its old scope would fail the first check, an
        // unregistered one the second.
        EXPECT_EQ(object->scope(), scope);
        EXPECT_TRUE(scope->contains(id));
    }
}

TEST_F(PartClone, ACopyAndAWblockReportTheScopeOfTheDrawingTheyLandIn)
{
    const DbRef__TsFwPart source = taggedBox("0,0,0", "2,3,4");
    expectInScopeOf(source.id(), db());
    ASSERT_TRUE(command({"COPY", source.id().handle().toString(), "", "0,0,0", "10,0,0", ""}));
    for (const TsDbObjectId& part : partsOf(*db()))
        expectInScopeOf(part, db());

    TsDbDatabase* raw = nullptr;
    ASSERT_EQ(db()->wblock(raw, std::vector<TsDbObjectId>{source.id()}), Tsrn::eOk);
    std::unique_ptr<TsDbDatabase> out(raw);
    ASSERT_EQ(partsOf(*out).size(), 1u);
    expectInScopeOf(partsOf(*out)[0], out.get());
    const TsDbObjectId wblockBase = DbRef__TsFwPart(partsOf(*out)[0], TsDb::kForRead)->base().id();
    // The source drawing's scope must not list the written base as well; otherwise the object
    // would belong to two drawings.
    EXPECT_FALSE(TsMeDatabase::getScope(db())->contains(wblockBase));
}

TEST_F(PartClone, PartsTiedByParametricBooleanOrderingEdgesFormOneComponent)
{
    const DbRef__TsFwPart p1 = taggedBox("0,0,0", "1,1,1");
    const DbRef__TsFwPart p2 = taggedBox("5,0,0", "6,1,1");
    const DbRef__TsFwPart p3 = taggedBox("9,0,0", "10,1,1");
    const DbRef__TsFwPart alone = taggedBox("20,0,0", "21,1,1");
    // p2's feature combines p1's body and p3's combines p2's: p1 - p2 - p3.
    const auto tie = [&](const DbRef__TsFwPart& user, const DbRef__TsFwPart& tool) {
        // Adds a feature to the user and makes it depend on the tool's base through an ordering
        // edge. The ASSERTs leave this lambda only, not the test.
        const DbRef__TsFwFeature combine(graphNode(user));
        installAtEnd(user, combine.id());
        const TsDbObjectId toolBase = DbRef__TsFwPart(tool.id(), TsDb::kForRead)->base().id();
        auto* edge = new TsFwDepEdgeParametricBooleanOrdering;
        TsDbObjectId edgeId;
        ASSERT_EQ(db()->addTsDbObject(edgeId, edge), Tsrn::eOk);
        edge->close();
        TsMeWriteAccess access(combine.id());
        ASSERT_EQ(TsMeDGrNode::cast(access.object())
                      ->connectNode(DbRef<TsMeDGrEdgeNode>(edgeId), DbRef<TsMeDGrNode>(toolBase)),
                  TsMe::eOk);
    };
    tie(p2, p1);
    tie(p3, p2);
    DbRef<TsFwDepMgr> graph(TsFwAppl::getDepMgr(db()).id(), TsDb::kForRead);
    TsFwDepMgr::PartArray component;
    // The answer begins with the part asked for and goes on along the chain, so p1 is followed by
    // p2 and then p3.
    graph->getConnectedComponent(p1, component);
    ASSERT_EQ(component.length(), 3);
    EXPECT_EQ(component[0].id(), p1.id());
    EXPECT_EQ(component[1].id(), p2.id());
    EXPECT_EQ(component[2].id(), p3.id());
    // Asked from the other end, the chain must be followed against the direction of the edges as
    // well. The array is used again and must come back with 3 entries, not 6, so the call has to
    // replace its content.
    graph->getConnectedComponent(p3, component);
    ASSERT_EQ(component.length(), 3);
    EXPECT_EQ(component[1].id(), p2.id());
    DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db()).id(), TsDb::kForRead);
    TsFwDepMgr::PartArray out;
    mgr->getConnectedComponent(alone, out);
    // A part without such edges forms a component of its own, so the list holds the part itself
    // and is not empty.
    ASSERT_EQ(out.length(), 1);
    EXPECT_EQ(out[0].id(), alone.id());
}

TEST_F(PartClone, ErasingAPartTakesItsModelAndOopsDoesNotBringItBack)
{
    const DbRef__TsFwPart part = taggedBox("0,0,0", "2,3,4");
    // The ids are noted beforehand, because once the part is erased it can no longer be opened to
    // ask for them.
    TsDbObjectId owned[3];
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForRead);
        owned[0] = p->base().id();
        owned[1] = p->bodyId().id();
        owned[2] = p->paramScope().id();
    }
    ASSERT_TRUE(command({"ERASE", part.id().handle().toString(), ""}));
    EXPECT_TRUE(part.id().isErased());
    for (const TsDbObjectId& id : owned)
        EXPECT_TRUE(id.isErased());
    {
        DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db()).id(), TsDb::kForWrite);
        TsFwDepMgr::PartArray locals;
        mgr->getLocalParts(locals);
        EXPECT_FALSE(locals.contains(part.id()));
    }
    // OOPS normally restores the last erased objects. Its result is not checked, as only the state
    // of the part afterwards counts.
    command({"OOPS"});
    EXPECT_TRUE(part.id().isErased());
}

TEST_F(PartClone, ExclusionQueriesReachToolBodiesAndTheConnectedParts)
{
    const DbRef__TsFwPart tool = taggedBox("0,0,0", "1,1,1");
    const DbRef__TsFwPart user = taggedBox("5,0,0", "6,1,1");
    const DbRef__TsFwPart alone = taggedBox("9,0,0", "10,1,1");
    const TsDbObjectId toolBase = DbRef__TsFwPart(tool.id(), TsDb::kForRead)->base().id();
    const DbRef__TsFwFeature combine(graphNode(user));
    installAtEnd(user, combine.id());
    auto* edge = new TsFwDepEdgeParametricBooleanOrdering;
    TsDbObjectId edgeId;
    ASSERT_EQ(db()->addTsDbObject(edgeId, edge), Tsrn::eOk);
    edge->close();
    {
        TsMeWriteAccess access(combine.id());
        ASSERT_EQ(TsMeDGrNode::cast(access.object())
                      ->connectNode(DbRef<TsMeDGrEdgeNode>(edgeId), DbRef<TsMeDGrNode>(toolBase)),
                  TsMe::eOk);
    }
    {
        // The flag goes on the tool's base and not on any node of the user, so a query can find it
        // only by looking beyond the user's own features. The braces end the write access before
        // the queries open the parts.
        TsMeWriteAccess access(toolBase);
        TsMeDGrNode::cast(access.object())->setFlagBitOn(TsFwDepNode::kSuppressed);
    }
    DbRef__TsFwPart u(user.id(), TsDb::kForRead);
    // With the first argument false the query stays with the user's own nodes and finds none; with
    // true it goes on to the tool body and finds the suppressed base.
    EXPECT_EQ(u->hasSuppressedNodes(false, false), 0);
    EXPECT_EQ(u->hasSuppressedNodes(true, false), 1);
    // Suppression does not count as versioning, yet it does count as exclusion, so the two queries
    // differ on the same node.
    EXPECT_EQ(u->hasVersionedNodes(true, false), 0);
    EXPECT_EQ(u->hasExcludedNodes(true, false), 1);
    // The suppressed node lies in the user's component, not in the lone part's.
    EXPECT_EQ(u->nodesSuppressed(), 1);
    EXPECT_EQ(DbRef__TsFwPart(alone.id(), TsDb::kForRead)->nodesSuppressed(), 0);
}

TEST_F(PartClone, CloneAndAddToMapOutsideACloneDoesNothing)
{
    const DbRef__TsFwPart part = taggedBox("0,0,0", "1,1,1");
    // Starts as a valid id so that doing nothing can be seen: a call that cleared or replaced it
    // would fail the comparison below.
    TsDbObjectId result = part.id();
    EXPECT_EQ(TsFwPart::cloneAndAddToMap(part.id(), result), Tsrn::eOk);
    EXPECT_EQ(result, part.id());
    EXPECT_EQ(partsOf(*db()).size(), 1u);
}

// An object cloned before under another owner is cloned afresh under the
// running clone's owner; the earlier clone is erased when the clone ends. In an
// insert the earlier clone is erased when the command ends.
TEST_F(PartClone, CloneAndAddToMapUnderAnotherOwnerOrInAnInsertDropsTheEarlierClone)
{
    // Adds a line under the given owner and closes both objects before returning, so that the
    // clone code can open them again.
    const auto addLine = [&](const TsDbObjectId& owner) {
        auto* line = new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0));
        TsDbBlockTableRecord* btr = nullptr;
        EXPECT_EQ(tsdbOpenObject(btr, owner, TsDb::kForWrite), Tsrn::eOk);
        TsDbObjectId id;
        EXPECT_EQ(btr->appendTsDbEntity(id, line), Tsrn::eOk);
        line->close();
        btr->close();
        return id;
    };
    TsDbBlockTable* table = nullptr;
    ASSERT_EQ(db()->getBlockTable(table, TsDb::kForWrite), Tsrn::eOk);
    auto* block = new TsDbBlockTableRecord;
    block->setName("B");
    TsDbObjectId blockId;
    ASSERT_EQ(table->add(blockId, block), Tsrn::eOk);
    block->close();
    table->close();
    const TsDbObjectId source = addLine(db()->modelSpaceId());
    const TsDbObjectId earlier = addLine(blockId);
    TsDbIdMapping map(db(), db(), TsDb::kDcCopy);
    // The mapping claims that the source was already cloned, as a line under block B. The clone
    // running below has model space as its owner, so this entry does not fit and must not be
    // reused.
    map.assign(TsDbIdPair(source, earlier, true));
    // The callbacks are called by hand in the order the host would use: begin with the mapping,
    // then the owner, then the clone itself. cloneAndAddToMap takes its target from this state,
    // and without a running clone it does nothing.
    TsFwEditorReactor::beginDeepClone(TsDb::kDcCopy, &map);
    TsDbObject* ms = nullptr;
    ASSERT_EQ(tsdbOpenObject(ms, db()->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
    TsFwEditorReactor::dcOwner(ms);
    TsDbObjectId result;
    EXPECT_EQ(TsFwPart::cloneAndAddToMap(source, result), Tsrn::eOk);
    ms->close();
    ASSERT_FALSE(result.isNull());
    EXPECT_NE(result, earlier);
    {
        TsDbObject* made = nullptr;
        ASSERT_EQ(tsdbOpenObject(made, result, TsDb::kForRead), Tsrn::eOk);
        // The owner decides: the new line must lie in model space, where the earlier one lies in
        // block B.
        EXPECT_EQ(made->ownerId(), db()->modelSpaceId());
        made->close();
    }
    // The earlier clone must outlive the call, as the clone is still running; it goes when the
    // clone ends.
    EXPECT_FALSE(earlier.isErased());
    EXPECT_EQ(db()->translateClones(map), Tsrn::eOk); // the clone ends
    TsFwEditorReactor::endDeepClone();
    EXPECT_TRUE(earlier.isErased());
    EXPECT_FALSE(result.isErased());

    // An insert keeps no second clone: the answer is empty and the earlier
    // clone goes when the command ends.
    const TsDbObjectId inserted = addLine(blockId);
    TsDbIdMapping insertMap(db(), db(), TsDb::kDcInsert);
    insertMap.assign(TsDbIdPair(source, inserted, true));
    TsFwEditorReactor::beginDeepClone(TsDb::kDcInsert, &insertMap);
    ASSERT_EQ(tsdbOpenObject(ms, blockId, TsDb::kForWrite), Tsrn::eOk);
    TsFwEditorReactor::dcOwner(ms);
    // Preset to the source, so that the null id found below must have been written by the call.
    TsDbObjectId none = source;
    EXPECT_EQ(TsFwPart::cloneAndAddToMap(source, none), Tsrn::eOk);
    ms->close();
    TsFwEditorReactor::endDeepClone();
    EXPECT_TRUE(none.isNull());
    // The end of the clone alone does not erase it in an insert. That work waits in the
    // end-of-command queue, which the next line runs.
    EXPECT_FALSE(inserted.isErased());
    tsmeRunEndOfCommandQueue();
    EXPECT_TRUE(inserted.isErased());
}

TEST_F(PartClone, ACopiedFeatureKeepsItsEditability)
{
    const DbRef__TsFwPart source = taggedBox("0,0,0", "2,3,4");
    const DbRef__TsFwFeature feature = addFeature(source, "F1");
    ASSERT_EQ(DbRef<FwPartTestFeature>(feature.id(), TsDb::kForWrite)->setXEditability(0x100), Fw::eOk);
    ASSERT_TRUE(command({"COPY", source.id().handle().toString(), "", "0,0,0", "10,0,0", ""}));
    const std::vector<TsDbObjectId> parts = partsOf(*db());
    ASSERT_EQ(parts.size(), 2u);
    const TsDbObjectId copy = parts[0] == source.id() ? parts[1] : parts[0];
    DbRef__TsFwPart part(copy, TsDb::kForRead);
    ASSERT_EQ(part->getAllFeatures().length(), 2);
    // The base stands at index 0, so the replica of F1 is at index 1.
    const TsDbObjectId replica = part->getAllFeatures()[1].id();
    EXPECT_NE(replica, feature.id());
    EXPECT_EQ(DbRef__TsFwFeature(replica, TsDb::kForRead)->editability(), 0x100);
}

TEST_F(PartClone, TheEndOfACloneGivesClonedFeaturesTheirSourcesEditabilityOnce)
{
    const DbRef__TsFwPart part = taggedBox("0,0,0", "1,1,1");
    std::vector<TsDbObjectId> f;
    for (const char* name : {"F1", "F2", "F3", "F4", "F5", "F6"})
        f.push_back(addFeature(part, name).id());
    // F1, F3 and F5 get the value 7 and the others none. The pairs below then cover a bare clone,
    // which ends with 7, a bare source, whose clone stays at 0, and a pair in which both already
    // carry it.
    for (const int i : {0, 2, 4})
        ASSERT_EQ(DbRef<FwPartTestFeature>(f[i], TsDb::kForWrite)->setXEditability(7), Fw::eOk);
    TsDbIdMapping map(db(), db(), TsDb::kDcCopy);
    map.assign(TsDbIdPair(f[0], f[1], true));         // a clone without editability gets it
    map.assign(TsDbIdPair(f[3], f[5], true));         // a source without editability gives none
    map.assign(TsDbIdPair(f[2], f[4], true));         // a clone that has it keeps one
    map.assign(TsDbIdPair(part.id(), part.id(), true)); // an object mapped onto itself is left alone
    TsFwEditorReactor::copyFeatureEditability(map);
    auto editability = [](const TsDbObjectId& id) { return DbRef__TsFwFeature(id, TsDb::kForRead)->editability(); };
    EXPECT_EQ(editability(f[1]), 7);
    EXPECT_EQ(editability(f[5]), 0);
    // A clone that carried the attribute has it once: application, name, value.
    EXPECT_EQ(DbRef__TsFwFeature(f[4], TsDb::kForRead)->xData(TsFwFeature::kEditAppName).size(), 3u);
}

TEST_F(PartClone, ACopyCombinesTheCloneOfAToolBodyCopiedWithIt)
{
    const DbRef__TsFwPart tool = taggedBox("0,0,0", "1,1,1");
    const DbRef__TsFwPart user = taggedBox("5,0,0", "6,1,1");
    auto* made = new TsFwParametricBoolean(TsFwPartInstance(user), TsFwPartInstance(tool), TsFwVolumeFeat::kJoin);
    ASSERT_NE(made->addToDatabase(1), nullptr);
    const TsDbObjectId combine = made->objectId();
    made->close();
    TsDbIdMapping map(db(), db(), TsDb::kDcCopy);
    // Only the user is listed. Its tool body has to be brought along by the clone, and the mapping
    // must then name a copy for it too.
    ASSERT_EQ(db()->deepCloneObjects({user.id()}, db()->modelSpaceId(), map), Tsrn::eOk);
    const TsDbObjectId userCopy = map.lookup(user.id()), toolCopy = map.lookup(tool.id());
    ASSERT_FALSE(userCopy.isNull());
    ASSERT_FALSE(toolCopy.isNull());
    ASSERT_NE(toolCopy, tool.id());
    // Each user combines exactly one tool. A copy that kept the original tool next to the new one
    // would give two entries here.
    EXPECT_EQ(toolBodiesOf(userCopy), std::vector<TsDbObjectId>{toolCopy});
    EXPECT_EQ(toolBodiesOf(user.id()), std::vector<TsDbObjectId>{tool.id()});
    // The copied combine follows the copied tool's bridge alone.
    const auto predecessors = [](const TsDbObjectId& c) {
        // Only ordering edges are followed, so other predecessors of the feature do not appear in
        // the list.
        TsMeDGrNodeTsMeDbRefArray before;
        if (const auto* n = TsMeDGrNode::cast(tsmePeekObject(c)))
            n->getPredecessors(&TsFwDepMgr::bParametricBooleanOrderingEdges, before, 0);
        std::vector<TsDbObjectId> out;
        for (int i = 0; i < before.length(); ++i)
            out.push_back(before[i].id());
        return out;
    };
    TsDbObjectId combineCopy;
    {
        DbRef__TsFwPart p(userCopy, TsDb::kForRead);
        ASSERT_TRUE(p.isOpen());
        // The feature is looked for by its class, so the test does not depend on its place in the
        // copied list.
        for (int i = 0; i < p->getAllFeatures().length(); ++i)
            if (TsFwParametricBoolean::cast(tsmePeekObject(p->getAllFeatures()[i].id())) != nullptr)
                combineCopy = p->getAllFeatures()[i].id();
    }
    ASSERT_FALSE(combineCopy.isNull());
    ASSERT_NE(combineCopy, combine);
    {
        // The copy combines the copies: both instances name them.
        DbRef<TsFwParametricBoolean> c(combineCopy, TsDb::kForRead);
        ASSERT_TRUE(c.isOpen());
        EXPECT_EQ(c->operationType(), TsFwVolumeFeat::kJoin);
        EXPECT_EQ(c->blankBodyInst().idArray(), std::vector<TsDbObjectId>{userCopy});
        EXPECT_EQ(c->toolBodyInst().idArray(), std::vector<TsDbObjectId>{toolCopy});
    }
    EXPECT_EQ(predecessors(combineCopy),
              std::vector<TsDbObjectId>{DbRef__TsFwPart(toolCopy, TsDb::kForRead)->bridge().id()});
    EXPECT_EQ(predecessors(combine), std::vector<TsDbObjectId>{DbRef__TsFwPart(tool.id(), TsDb::kForRead)->bridge().id()});
}

// A copy and a wblock mark the part and the tool body cloned with it while
// they replicate them, and leave no mark behind.
TEST_F(PartClone, TheCloneBitStandsOnThePartAndItsToolBodyOnlyWhileTheCloneRuns)
{
    const DbRef__TsFwPart tool = taggedBox("0,0,0", "1,1,1");
    const DbRef__TsFwPart user = taggedBox("5,0,0", "6,1,1");
    // The hook set below fires when a test feature is replicated, so this gives the tool body a
    // feature of that kind.
    addFeature(tool, "T1");
    combine(user, tool);
    for (const auto& [kind, bit] : {std::pair{"copy", TsFwPart::kDeepClone}, std::pair{"wblock", TsFwPart::kWblockClone}}) {
        SCOPED_TRACE(kind);
        std::set<std::pair<TsDbObjectId, int>> seen;
        // The set merges repeated calls. Should a part's mark be off during just one of them, a
        // pair with 0 would join the pairs with 1 and the comparison would fail. The capture bit =
        // bit is spelled out because a structured binding cannot be captured by default in C++17.
        FwPartTestFeature::onReplicate = [&, bit = bit](const TsFwFeature&) {
            for (const TsDbObjectId& p : {user.id(), tool.id()})
                seen.insert({p, TsFwPart::cast(tsmePeekObject(p))->getCommandState(bit)});
        };
        std::unique_ptr<TsDbDatabase> out;
        if (bit == TsFwPart::kDeepClone) {
            TsDbIdMapping map(db(), db(), TsDb::kDcCopy);
            ASSERT_EQ(db()->deepCloneObjects({user.id()}, db()->modelSpaceId(), map), Tsrn::eOk);
        } else {
            TsDbDatabase* raw = nullptr;
            ASSERT_EQ(db()->wblock(raw, std::vector<TsDbObjectId>{user.id()}), Tsrn::eOk);
            out.reset(raw);
        }
        // The hook is static and refers to this round's locals, so it must be emptied before they
        // go out of scope.
        FwPartTestFeature::onReplicate = nullptr;
        EXPECT_EQ(seen, (std::set<std::pair<TsDbObjectId, int>>{{user.id(), 1}, {tool.id(), 1}}));
        for (const TsDbObjectId& p : {user.id(), tool.id()})
            EXPECT_EQ(DbRef__TsFwPart(p, TsDb::kForRead)->getCommandState(bit), 0);
    }
}

// The features of a copy read the global parameters of the drawing the copy
// lands in: within the drawing the same ones; in another drawing the merged
// ones, and nothing of the source drawing is left for them to read (what is
// not a parameter is reported and let go). The source reads what it read.
TEST_F(PartClone, ACopiedFeatureReadsTheGlobalParametersOfItsOwnDrawing)
{
    const DbRef__TsFwPart part = taggedBox("0,0,0", "2,3,4");
    const DbRef__TsFwPart other = taggedBox("10,0,0", "11,1,1");
    const TsDbObjectId feature = addFeature(part, "F1").id();
    const TsDbObjectId foreign = addFeature(other, "O1").id();
    const DbRef<TsFwParamScope> globals =
        DbRef<TsFwParamMgr>(TsFwAppl::getParamMgr(db()).id(), TsDb::kForRead)->globalScope();
    DbRef<TsFwParam> g;
    ASSERT_EQ(TsFwParam::make(g, "gwidth", globals, "5"), Fw::eOk);
    {
        TsMeWriteAccess access(feature);
        auto* node = TsMeDGrNode::cast(access.object());
        // The feature reads two things outside its part: a global parameter, which can be merged
        // into another drawing, and a feature of another part, which cannot.
        ASSERT_EQ(node->connectNode(DbRef<TsMeDGrNode>(g.id())), TsMe::eOk);
        ASSERT_EQ(node->connectNode(DbRef<TsMeDGrNode>(foreign)), TsMe::eOk);
    }
    // A set, as the order of the connections does not matter here.
    const auto inputsOf = [](const TsDbObjectId& node) {
        std::set<TsDbObjectId> out;
        for (const TsMeDGrConnection& c : tsmePeekNode(node)->predecessorConnections())
            out.insert(c.node);
        return out;
    };
    // A wblock offers the test no mapping, so the replica is looked up by name. A part that does
    // not open ends the loop at once and gives the null id.
    const auto featureNamed = [](const TsDbObjectId& part, const char* name) {
        DbRef__TsFwPart p(part, TsDb::kForRead);
        for (int i = 0; p.isOpen() && i < p->getAllFeatures().length(); ++i)
            if (std::string(DbRef__TsFwFeature(p->getAllFeatures()[i].id(), TsDb::kForRead)->name()) == name)
                return p->getAllFeatures()[i].id();
        return TsDbObjectId();
    };

    TsDbIdMapping map(db(), db(), TsDb::kDcCopy);
    ASSERT_EQ(db()->deepCloneObjects({part.id()}, db()->modelSpaceId(), map), Tsrn::eOk);
    const TsDbObjectId copied = map.lookup(feature);
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(inputsOf(copied), (std::set<TsDbObjectId>{g.id(), foreign}));

    // Emptied here so that the message looked for later can only come from the wblock.
    TsRnOutput::instance().clear();
    TsDbDatabase* raw = nullptr;
    ASSERT_EQ(db()->wblock(raw, std::vector<TsDbObjectId>{part.id()}), Tsrn::eOk);
    std::unique_ptr<TsDbDatabase> out(raw);
    ASSERT_EQ(partsOf(*out).size(), 1u);
    const TsDbObjectId written = featureNamed(partsOf(*out)[0], "F1");
    ASSERT_FALSE(written.isNull());
    const DbRef<TsFwParamScope> outGlobals =
        DbRef<TsFwParamMgr>(TsFwAppl::getParamMgr(out.get()).id(), TsDb::kForRead)->globalScope();
    const TsDbObjectId merged = DbRef<TsFwParamScope>(outGlobals.id(), TsDb::kForRead)->lookup("gwidth").id();
    ASSERT_FALSE(merged.isNull());
    EXPECT_EQ(merged.database(), out.get());
    // The merged parameter must be the one input left: keeping the source's "gwidth" or the
    // foreign feature would tie the written drawing to this one.
    EXPECT_EQ(inputsOf(written), std::set<TsDbObjectId>{merged});
    EXPECT_NE(TsRnOutput::instance().text().find("Unexpected Error"), std::string::npos);
    EXPECT_EQ(inputsOf(feature), (std::set<TsDbObjectId>{g.id(), foreign}));
}

// A copy starts without history; the next update gives it its own.
TEST_F(PartClone, ACopyStartsWithoutHistory)
{
    const DbRef__TsFwPart source = taggedBox("0,0,0", "2,3,4");
    const TsDbObjectId feature = addFeature(source, "F1").id();
    {
        TsMeWriteAccess access(feature);
        static_cast<FwPartTestFeature*>(TsFwFeature::cast(access.object()))->setHistoryStateIndex(3);
    }
    TsDbIdMapping map(db(), db(), TsDb::kDcCopy);
    ASSERT_EQ(db()->deepCloneObjects({source.id()}, db()->modelSpaceId(), map), Tsrn::eOk);
    const TsDbObjectId copied = map.lookup(feature);
    ASSERT_FALSE(copied.isNull());
    // The value -1 stands for no history. Taking over the 3 would make the copy point at a state
    // recorded for the source.
    EXPECT_EQ(DbRef__TsFwFeature(copied, TsDb::kForRead)->historyStateIndex(), -1);
    EXPECT_EQ(DbRef__TsFwFeature(feature, TsDb::kForRead)->historyStateIndex(), 3);
    EXPECT_FALSE(DbRef__TsFwPart(map.lookup(source.id()), TsDb::kForRead)->hasHistory());
}

// The application's reactors hear of a part copied in the working drawing
// once the clone ends; a wblock into another drawing tells them nothing.
TEST_F(PartClone, TheEndOfACopyTellsTheApplicationOfTheNewPart)
{
    struct Heard : TsImAppReactor {
        std::vector<TsDbObjectId> parts;
        void onUpdatePart(TsDbDatabase*, const Id& part, ImReactorContext) override { parts.push_back(part); }
    } heard;
    DbRef<TsFwAppl> appl(TsFwDocInfo::getDocInfo(TsMeService::currentDoc())->getHostAppl().id(), TsDb::kForWrite);
    ASSERT_TRUE(appl.isOpen());
    appl->attachAppReactor(&heard);
    // Released before cloning, so that the test does not hold the application object open for
    // writing while the clone reports to it.
    appl.release();
    const DbRef__TsFwPart source = taggedBox("0,0,0", "2,3,4");
    TsDbIdMapping map(db(), db(), TsDb::kDcCopy);
    ASSERT_EQ(db()->deepCloneObjects({source.id()}, db()->modelSpaceId(), map), Tsrn::eOk);
    // Exactly one notice, and for the copy; a second notice or one for the source would make the
    // vectors differ.
    EXPECT_EQ(heard.parts, std::vector<TsDbObjectId>{map.lookup(source.id())});
    heard.parts.clear();
    TsDbDatabase* raw = nullptr;
    ASSERT_EQ(db()->wblock(raw, std::vector<TsDbObjectId>{source.id()}), Tsrn::eOk);
    std::unique_ptr<TsDbDatabase> out(raw);
    EXPECT_TRUE(heard.parts.empty());
    // The reactor lives on this function's stack, so it is detached before it goes out of scope.
    DbRef<TsFwAppl>(TsFwDocInfo::getDocInfo(TsMeService::currentDoc())->getHostAppl().id(), TsDb::kForWrite)
        ->removeAppReactor(&heard);
}

namespace {

ENTITY* nthFace(BODY* body, int n)
{
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    // An index at or past the end gives null instead of reading outside the list.
    return n < faces.count() ? faces[n] : nullptr;
}

short colourOf(ENTITY* e)
{
    TsCmColor c;
    // The colour is read only when the entity has one of its own; if it has none or the reading
    // fails, the answer is -1, which no index used here equals.
    return tsdbModelerHasColor(e) && tsdbModelerGetColor(e, c) ? c.colorIndex() : -1;
}

} // namespace

// A part takes a solid's or a body's face and edge colours by their places
// in the bodies, when the two have as many faces; its entity's properties in
// any case.
TEST_F(PartClone, APartTakesTheFaceAndEdgeColoursOfAMatchingSolid)
{
    struct Case {
        const char* name;
        const char* opposite; // of the solid from 0,0,0; a cylinder for null
        // Passed to setPropertiesFrom: whether face and edge colours are to be taken as well.
        bool subents;
        // Whether those colours are expected to arrive. It differs from subents in the cylinder's
        // row, where they are asked for but the face counts, 3 against 6, do not match.
        bool coloured;
    };
    const Case cases[] = {
        {"same faces", "2,3,4", true, true},
        {"properties only", "2,3,4", false, false},
        {"other face count", nullptr, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DbRef__TsFwPart part = taggedBox("0,0,0", "2,3,4");
        ASSERT_TRUE(c.opposite ? command({"BOX", "0,0,0", c.opposite}) : command({"CYLINDER", "0,0,0", "1", "2"}));
        const TsDbObjectId solidId = lastEntity();
        {
            DbRef<TsDb3dSolid> solid(solidId, TsDb::kForWrite);
            ASSERT_TRUE(solid.isOpen());
            // Three different indices, 5 for the entity, 1 for a face and 2 for an edge, so that a
            // colour put in the wrong place shows.
            ASSERT_EQ(solid->setColorIndex(5, false), Tsrn::eOk);
            auto* body = static_cast<BODY*>(solid->body());
            ASSERT_TRUE(tsdbModelerSetColor(nthFace(body, 0), TsCmColor(1), false));
            ENTITY_LIST edges;
            api_get_edges(body, edges);
            ASSERT_TRUE(tsdbModelerSetColor(edges[0], TsCmColor(2), false));
        }
        DbRef<TsDb3dSolid> solid(solidId, TsDb::kForRead);
        DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
        ASSERT_EQ(p->setPropertiesFrom(solid.get(), c.subents), Tsrn::eOk);
        EXPECT_EQ(p->colorIndex(), 5);
        BODY* body = p->getBody();
        ASSERT_NE(body, nullptr);
        ENTITY_LIST edges;
        api_get_edges(body, edges);
        EXPECT_EQ(colourOf(nthFace(body, 0)), c.coloured ? 1 : -1);
        EXPECT_EQ(colourOf(edges[0]), c.coloured ? 2 : -1);
        // The next face was never coloured on the solid; this notices a colour spread over the
        // whole body.
        EXPECT_EQ(colourOf(nthFace(body, 1)), -1);
    }
}

// A copy keeps the part's face colours, colour and layer.
TEST_F(PartClone, ACopyKeepsTheFaceColoursColourAndLayerOfItsSource)
{
    const DbRef__TsFwPart source = taggedBox("0,0,0", "2,3,4");
    const TsDbObjectId layer = addSymbolRecord<TsDbLayerTableRecord>(*db(), &TsDbDatabase::getLayerTable, "PARTS");
    ASSERT_FALSE(layer.isNull());
    {
        DbRef__TsFwPart p(source.id(), TsDb::kForWrite);
        ASSERT_EQ(p->setLayer(layer), Tsrn::eOk);
        ASSERT_EQ(p->setColorIndex(3, false), Tsrn::eOk);
        // One face only, at index 4. The copy is then checked at 4 and at its neighbour 3, so a
        // colour that moved or spread is found.
        ASSERT_TRUE(tsdbModelerSetColor(nthFace(p->getBody(), 4), TsCmColor(6), false));
    }
    ASSERT_TRUE(command({"COPY", source.id().handle().toString(), "", "0,0,0", "10,0,0", ""}));
    const std::vector<TsDbObjectId> parts = partsOf(*db());
    ASSERT_EQ(parts.size(), 2u);
    const TsDbObjectId copy = parts[0] == source.id() ? parts[1] : parts[0];
    DbRef__TsFwPart p(copy, TsDb::kForRead);
    EXPECT_EQ(p->layerId(), layer);
    EXPECT_EQ(p->colorIndex(), 3);
    EXPECT_EQ(colourOf(nthFace(p->getBody(), 4)), 6);
    EXPECT_EQ(colourOf(nthFace(p->getBody(), 3)), -1);
}

TEST_F(PartClone, TheEndOfAWblockNamesTheClonesInTheTagsLeftToTranslate)
{
    const DbRef__TsFwPart part = taggedBox("0,0,0", "1,1,1");
    const TsDbObjectId base = DbRef__TsFwPart(part.id(), TsDb::kForRead)->base().id();
    const TsDbObjectId clone = addFeature(part, "F1").id();
    TsFwStaticData& data = TsFwDocInfo::getDocInfo(TsMeService::currentDoc())->staticData();
    std::vector<ENTITY*> tags;
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForRead);
        FwPartTags all(p->getBody(), nullptr, 0);
        tags = all.faceTags();
    }
    ASSERT_EQ(tags.size(), 6u);
    // Two of the six tags are handed over, which leaves the others to show that only listed tags
    // are translated.
    ENTITY_LIST later;
    later.add(tags[0]);
    later.add(tags[1]);
    data.addStagsToXlate(later);
    TsDbIdMapping map(db(), db(), TsDb::kDcWblock);
    // No wblock runs here: another feature of the same part plays the clone of the base, so a
    // translated tag can be told from an untouched one by its feature id.
    map.assign(TsDbIdPair(base, clone, true));
    TsFwPart::translateAttributes(map);
    auto leaf = [](ENTITY* tag) { return static_cast<ATTRIB_STAG*>(tag)->featureId().leafFeature().id(); };
    EXPECT_EQ(leaf(tags[0]), clone);
    EXPECT_EQ(leaf(tags[1]), clone);
    EXPECT_EQ(leaf(tags[2]), base); // not in the list: left alone
    // The list must be empty afterwards, or the next clone would translate the same tags again.
    EXPECT_EQ(data.stagsToXlate().count(), 0);
}

// A copy of a table-driven part is driven by a table of its own: a version
// activated on the copy changes the copy's parameter alone.
TEST_F(PartClone, ACopyOfATableDrivenPartIsDrivenByATableOfItsOwn)
{
    const DbRef__TsFwPart source = taggedBox("0,0,0", "2,3,4");
    const TsDbObjectId table = driveByTable(source);
    ASSERT_DOUBLE_EQ(len(source.id()), 10.0);
    for (const TsDb::DeepCloneType type : {TsDb::kDcCopy, TsDb::kDcBlock}) {
        SCOPED_TRACE(type);
        TsDbIdMapping map(db(), db(), type);
        ASSERT_EQ(db()->deepCloneObjects({source.id()}, db()->modelSpaceId(), map), Tsrn::eOk);
        const TsDbObjectId copy = map.lookup(source.id());
        ASSERT_FALSE(copy.isNull());
        expectOwnTable(copy, table);
        // The copy goes from 10 to 20 while the source stays at 10. That also gives the second
        // round the same start, since its copy is made from the same source.
        EXPECT_EQ(activate(copy, "large"), Fw::eOk);
        EXPECT_DOUBLE_EQ(len(copy), 20.0);
        EXPECT_DOUBLE_EQ(len(source.id()), 10.0);
    }
}

// A wblock writes the table with the part, and an insert of that drawing
// brings it back: each part is driven by its own table.
TEST_F(PartClone, AWblockWritesTheTableAndAnInsertKeepsIt)
{
    const DbRef__TsFwPart source = taggedBox("0,0,0", "2,3,4");
    const TsDbObjectId table = driveByTable(source);
    TsDbDatabase* raw = nullptr;
    ASSERT_EQ(db()->wblock(raw, std::vector<TsDbObjectId>{source.id()}), Tsrn::eOk);
    std::unique_ptr<TsDbDatabase> out(raw);
    ASSERT_EQ(partsOf(*out).size(), 1u);
    const TsDbObjectId written = partsOf(*out)[0];
    expectOwnTable(written, table);
    EXPECT_DOUBLE_EQ(len(written), 10.0);

    ASSERT_EQ(db()->insert(TsGeMatrix3d::translation(TsGeVector3d(0, 10, 0)), out.get()), Tsrn::eOk);
    const std::vector<TsDbObjectId> parts = partsOf(*db());
    ASSERT_EQ(parts.size(), 2u);
    // The source is at index 0 and the inserted part was appended after it.
    const TsDbObjectId inserted = parts[1];
    expectOwnTable(inserted, table);
    // An inserted table waits for the user to read it again.
    EXPECT_EQ(TsFwMetaTable::cast(tsmePeekObject(tableOf(inserted)))->hasConflict(), 1);
    EXPECT_EQ(activate(inserted, "large"), Fw::eOk);
    // Source, written drawing and inserted part now have a table each: switching the inserted one
    // to 20 must leave the other two at 10.
    EXPECT_DOUBLE_EQ(len(inserted), 20.0);
    EXPECT_DOUBLE_EQ(len(source.id()), 10.0);
    EXPECT_DOUBLE_EQ(len(written), 10.0);
}

// A bind or an insert of an external reference's part replicates it into
// this drawing with a table of its own (waiting for an update); a drawing
// edited in single-part mode takes no second part that way.
TEST_F(PartClone, AReferenceBindOrInsertReplicatesThePartAndItsTable)
{
    const DbRef__TsFwPart source = taggedBox("0,0,0", "2,3,4");
    const TsDbObjectId table = driveByTable(source);
    TsDbDatabase* raw = nullptr;
    ASSERT_EQ(db()->wblock(raw, std::vector<TsDbObjectId>{source.id()}), Tsrn::eOk);
    std::unique_ptr<TsDbDatabase> xref(raw);
    const TsDbObjectId external = partsOf(*xref)[0];
    for (const TsDb::DeepCloneType type : {TsDb::kDcXrefBind, TsDb::kDcXrefInsert}) {
        SCOPED_TRACE(type);
        TsDbIdMapping map(xref.get(), db(), type);
        // The part comes from another drawing through wblockCloneObjects. A plain deep clone of
        // kind kDcXrefBind within one drawing makes nothing, as the table of clone kinds above
        // expects.
        ASSERT_EQ(xref->wblockCloneObjects({external}, db()->modelSpaceId(), map, TsDb::kDrcIgnore), Tsrn::eOk);
        const TsDbObjectId bound = map.lookup(external);
        ASSERT_FALSE(bound.isNull());
        expectWhole(bound, external, 24.0);
        expectOwnTable(bound, table);
        EXPECT_EQ(TsFwMetaTable::cast(tsmePeekObject(tableOf(bound)))->hasConflict(), 1);
        EXPECT_EQ(DbRef__TsFwPart(external, TsDb::kForRead)->getCommandState(TsFwPart::kWblockClone), 0);
    }
    const std::size_t before = partsOf(*db()).size();
    // Puts the drawing into single-part mode with one part counted, so the bind below would add a
    // second.
    TsMeStateMgr::setState(db(), 1);
    TsMeStateMgr::setPartCount(db(), 1);
    TsRnOutput::instance().clear();
    TsDbIdMapping map(xref.get(), db(), TsDb::kDcXrefBind);
    // The call still reports eOk; the refusal shows only in the empty mapping, the unchanged
    // number of parts and the printed message.
    EXPECT_EQ(xref->wblockCloneObjects({external}, db()->modelSpaceId(), map, TsDb::kDrcIgnore), Tsrn::eOk);
    // The mode is kept for the drawing outside this test's objects, so it is reset before the
    // checks.
    TsMeStateMgr::setState(db(), 0);
    TsMeStateMgr::setPartCount(db(), 0);
    EXPECT_TRUE(map.lookup(external).isNull());
    EXPECT_EQ(partsOf(*db()).size(), before);
    EXPECT_NE(TsRnOutput::instance().text().find("Multiple parts are not allowed while in Single Part Mode"), std::string::npos);
}

// An insert takes parts into a document's drawing only.
TEST_F(PartClone, AnInsertIntoADrawingOfNoDocumentTakesNoPart)
{
    const DbRef__TsFwPart source = taggedBox("0,0,0", "2,3,4");
    TsDbDatabase* raw = nullptr;
    ASSERT_EQ(db()->wblock(raw, std::vector<TsDbObjectId>{source.id()}), Tsrn::eOk);
    std::unique_ptr<TsDbDatabase> written(raw);
    // raw can be used again because the first drawing already belongs to written.
    ASSERT_EQ(db()->wblock(raw, std::vector<TsDbObjectId>{source.id()}), Tsrn::eOk);
    std::unique_ptr<TsDbDatabase> loose(raw);
    // This drawing belongs to no document. The insert succeeds but brings no part, so the count
    // stays at the one part it was written with.
    ASSERT_EQ(loose->insert(TsGeMatrix3d(), written.get()), Tsrn::eOk);
    EXPECT_EQ(partsOf(*loose).size(), 1u);
    // The same drawing inserted into the document's own one does bring its part, 1 + 1 = 2, so the
    // result above is due to the target and not to the drawing inserted.
    ASSERT_EQ(db()->insert(TsGeMatrix3d(), written.get()), Tsrn::eOk);
    EXPECT_EQ(partsOf(*db()).size(), 2u);
}

} // namespace
