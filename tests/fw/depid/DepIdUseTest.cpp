// What features and commands do with dependency ids beyond re-finding:
// copying them into another part, highlighting what they name, dropping an
// erased feature from their records, and joining the graph after a bind.
#include "NamingTestSupport.h"

#include "app/TsFwEditorReactor.h"
#include "depid/TsFwCornerId.h"
#include "depid/TsFwEllipseRefId.h"
#include "depid/TsFwHVRefId.h"
#include "depid/TsFwOrientedStraightRefId.h"
#include "depid/TsFwRayRefId.h"
#include "depid/TsFwStraightRefId.h"
#include "depmgr/DepResolverDb.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeQueues.h>
#include <tsme/TsMeWriteAccess.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

const TsFwVersion kCurrent(6, 0, 0, 3);

class DepIdUse : public ::testing::Test, public NamingFixture {
protected:
    void SetUp() override
    {
        block = addBlock(10, 10, 10);
        hole = addCutInPart(3, 5, 1);
        ASSERT_EQ(update(), Fw::eOk);
        top = addFaceId(planarFaces(2, 10).at(0));
    }

    // A hole that belongs to the fixture's part, as features made by commands do.
    TsDbObjectId addCutInPart(double x, double y, double r)
    {
        auto* f = new FwTestCutFeature(DbRef__TsFwPart(part));
        f->x = x;
        f->y = y;
        f->r = r;
        TsFwDepNodeDbContext ctx(db, nullptr, 1, DbRef__TsFwDepMgr(mgr), 1);
        EXPECT_NE(f->addToDatabase(&ctx), nullptr);
        const TsDbObjectId id = f->objectId();
        f->close();
        EXPECT_EQ(connect(id, block), Fw::eOk);
        return id;
    }

    // A second part in model space with a body id of its own.
    std::pair<TsDbObjectId, TsDbObjectId> addOtherPart()
    {
        TsDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
        TsDbObjectId other;
        auto* p = new TsFwPart;
        EXPECT_EQ(ms->appendTsDbEntity(other, p), Tsrn::eOk);
        p->close();
        ms->close();
        DbRef<TsFwPart> otherRef(other);
        auto* node = new TsFwBodyId(otherRef);
        TsFwDepNodeDbContext ctx(db, nullptr, 1, DbRef__TsFwDepMgr(mgr), 1);
        EXPECT_NE(node->addToDatabase(&ctx), nullptr);
        const TsDbObjectId otherBodyId = node->objectId();
        node->close();
        DbRef<TsFwPart> w(other, TsDb::kForWrite);
        w->setBodyId(DbRef<TsFwBodyId>(otherBodyId));
        return {other, otherBodyId};
    }

    // Neighbour entries of the id's loop records, and how many name the feature.
    std::pair<int, int> neighbourEntries(const TsDbObjectId& id, const TsDbObjectId& feature) const
    {
        int all = 0, naming = 0;
        for (const TsFwLoopResolver& loop : peekFaceId(id)->faceResolver().loops()) {
            EXPECT_EQ(loop.neighbours().length(), loop.edgeTypes().length());
            for (const TsFwFeatureId& n : loop.neighbours()) {
                ++all;
                naming += FwDepId::refersTo(n, DbRef__TsFwFeature(feature)) ? 1 : 0;
            }
        }
        return {all, naming};
    }

    // The part entity's highlight of a face, by the face's place in the body.
    bool faceHighlighted(FACE* face) const
    {
        const std::vector<ENTITY*>& faces = body->entities(GK_FACE);
        const auto at = std::find(faces.begin(), faces.end(), face) - faces.begin();
        const TsDbFullSubentPath path(part, TsDb::kFaceSubentType, at + 1);
        return static_cast<const TsDbEntity*>(tsmePeekObject(part))->isHighlighted(path);
    }

    bool edgeHighlighted(EDGE* edge) const
    {
        const std::vector<ENTITY*>& edges = body->entities(GK_EDGE);
        const auto at = std::find(edges.begin(), edges.end(), edge) - edges.begin();
        const TsDbFullSubentPath path(part, TsDb::kEdgeSubentType, at + 1);
        return static_cast<const TsDbEntity*>(tsmePeekObject(part))->isHighlighted(path);
    }

    TsDbObjectId block, hole, top;
};

TEST_F(DepIdUse, AReplicaNamesTheBodyOfThePartItIsCopiedInto)
{
    const auto [other, otherBodyId] = addOtherPart();
    const TsFwFaceId* source = peekFaceId(top);

    const DbRef<TsMeDGraph> graph(mgr);
    DepResolverDb into(graph);
    into.SetPartRef(DbRef__TsFwPart(other));
    // The features stay what they are: the copy's records name the same ones.
    into.addPair(block, block);
    into.addPair(hole, hole);
    DbRef<TsMeDGrNode> copy;
    ASSERT_EQ(source->replicateNode(&into, db, copy), 0);
    EXPECT_EQ(peekFaceId(copy.id())->getBodyId().id(), otherBodyId);
    EXPECT_TRUE(peekFaceId(copy.id())->faceResolver() == source->faceResolver());

    // Without a target part the replica stays on the source's body.
    DepResolverDb same(graph);
    ASSERT_EQ(source->replicateNode(&same, db, copy), 0);
    EXPECT_EQ(peekFaceId(copy.id())->getBodyId().id(), bodyId);
}

TEST_F(DepIdUse, HighlightingShowsTheRefoundFaceOnThePart)
{
    FACE* face = nullptr;
    ASSERT_EQ(target(top, face), Fw::eOk);
    ASSERT_FALSE(faceHighlighted(face));
    withNode(top, [](TsFwDepNode* n) { EXPECT_EQ(static_cast<TsFwDepId*>(n)->highlightTarget(1), 1); });
    EXPECT_TRUE(faceHighlighted(face));
    // The face followed an edit: the highlight follows the id, not the old face.
    edit<FwTestBlockFeature>(block, [](FwTestBlockFeature& b) { b.sz = 20; });
    ASSERT_EQ(update(), Fw::eOk);
    ASSERT_EQ(target(top, face), Fw::eOk);
    withNode(top, [](TsFwDepNode* n) { EXPECT_EQ(static_cast<TsFwDepId*>(n)->highlightTarget(1), 1); });
    EXPECT_TRUE(faceHighlighted(face));
    withNode(top, [](TsFwDepNode* n) { EXPECT_EQ(static_cast<TsFwDepId*>(n)->highlightTarget(0), 1); });
    EXPECT_FALSE(faceHighlighted(face));

    // An id with nothing to show highlights nothing.
    withNode(top, [](TsFwDepNode* n) {
        n->setFlagBitOn(TsFwDepNode::kSuppressed);
        EXPECT_EQ(static_cast<TsFwDepId*>(n)->highlightTarget(1), 0);
    });
    EXPECT_FALSE(faceHighlighted(face));
}

// The sketch reference ids show the model edge their record finds: a line
// of the block and the rim of the hole, on and off.
TEST_F(DepIdUse, ReferenceIdsHighlightTheEdgeTheirRecordFinds)
{
    EDGE* line = edgesAlong(0, 0, 10).at(0);
    EDGE* rim = nullptr;
    for (ENTITY* e : body->entities(GK_EDGE))
        if (static_cast<EDGE*>(e)->geometry()->equation().type() == ellipse_type &&
            static_cast<EDGE*>(e)->start_pos().z() > 5)
            rim = static_cast<EDGE*>(e);
    ASSERT_NE(rim, nullptr);
    const transf onXZ = coordinate_transf(position(0, 0, 0), unit_vector(1, 0, 0), unit_vector(0, 0, 1));
    const DbRef__TsFwBodyId ref(bodyId);
    std::vector<std::pair<TsFwDepId*, EDGE*>> cases = {{new TsFwStraightRefId(ref, line, onXZ), line},
                                                       {new TsFwEllipseRefId(ref, rim), rim}};
    std::vector<TsDbObjectId> ids;
    for (auto& [id, edge] : cases) {
        ASSERT_NE(id->addToDatabase(1, db, 1, nullptr), nullptr);
        ids.push_back(id->objectId());
        id->close();
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EDGE* edge = cases[i].second;
        ASSERT_FALSE(edgeHighlighted(edge));
        withNode(ids[i], [](TsFwDepNode* n) { EXPECT_EQ(static_cast<TsFwDepId*>(n)->highlightTarget(1), 1); });
        EXPECT_TRUE(edgeHighlighted(edge)) << i;
        withNode(ids[i], [](TsFwDepNode* n) { EXPECT_EQ(static_cast<TsFwDepId*>(n)->highlightTarget(0), 1); });
        EXPECT_FALSE(edgeHighlighted(edge)) << i;
    }
}

TEST_F(DepIdUse, UndoingAReferenceIdMadeByACloneIntoThisDrawingTakesItOutOfTheGraph)
{
    // Each reference id kind, made and connected to the body id in one undo
    // step. Undone while a clone into this drawing runs, the erased id
    // leaves the graph: it keeps no edge to the body id.
    EDGE* line = edgesAlong(0, 0, 10).at(0);
    EDGE* rim = nullptr;
    for (ENTITY* e : body->entities(GK_EDGE))
        if (static_cast<EDGE*>(e)->geometry()->equation().type() == ellipse_type &&
            static_cast<EDGE*>(e)->start_pos().z() > 5)
            rim = static_cast<EDGE*>(e);
    ASSERT_NE(rim, nullptr);
    VERTEX* corner = line->start();
    const transf onXZ = coordinate_transf(position(0, 0, 0), unit_vector(1, 0, 0), unit_vector(0, 0, 1));
    const DbRef__TsFwBodyId ref(bodyId);
    const std::vector<std::pair<const char*, std::function<TsFwDepId*()>>> kinds = {
        {"straight", [&] { return new TsFwStraightRefId(ref, line, onXZ); }},
        {"oriented straight", [&] { return new TsFwOrientedStraightRefId(ref, line); }},
        {"ellipse", [&] { return new TsFwEllipseRefId(ref, rim); }},
        {"corner", [&] { return new TsFwCornerId(ref, corner); }},
        {"horizontal", [&] { return new TsFwHVRefId(ref, corner, onXZ, TsFwHVRefId::kHorizontal); }},
        {"ray", [&] { return new TsFwRayRefId(ref, line, corner, onXZ); }},
    };
    for (const auto& [name, make] : kinds) {
        SCOPED_TRACE(name);
        db->clearUndo();
        db->beginUndoStep();
        TsFwDepId* made = make();
        ASSERT_NE(made->addToDatabase(1, db, 1, nullptr), nullptr);
        const TsDbObjectId id = made->objectId();
        made->close();
        ASSERT_EQ(connect(id, bodyId), Fw::eOk);
        db->endUndoStep();

        TsDbIdMapping map(db, db, TsDb::kDcCopy);
        TsFwEditorReactor::beginDeepClone(TsDb::kDcCopy, &map);
        TsFwDepMgr* current = nullptr;
        withMgr([&](TsFwDepMgr* m) { current = m; });
        TsFwEditorReactor::dcDepMgr(current);
        const Tsrn::ErrorStatus undone = db->undo();
        TsFwEditorReactor::endDeepClone();
        ASSERT_EQ(undone, Tsrn::eOk);
        const auto* erased = static_cast<const TsFwDepNode*>(tsmePeekObject(id));
        ASSERT_NE(erased, nullptr);
        EXPECT_TRUE(erased->isErased());
        TsMeDGrNodeTsMeDbRefArray inputs;
        erased->getPredecessors(nullptr, inputs);
        EXPECT_EQ(inputs.length(), 0);
    }
}

TEST_F(DepIdUse, ErasingAFeatureDropsItFromTheIdsThatRecordIt)
{
    // The top face borders the four sides and the hole's wall.
    const auto [before, namingHole] = neighbourEntries(top, hole);
    ASSERT_GE(namingHole, 1);
    {
        TsMeWriteAccess w(hole);
        ASSERT_EQ(w.object()->erase(true), Tsrn::eOk);
    }
    EXPECT_EQ(neighbourEntries(top, hole), std::make_pair(before - namingHole, 0));
}

TEST_F(DepIdUse, AnIdBoundFromAReferenceDrawingReconnectsAtTheEndOfTheCommand)
{
    // An id on its own carries its body id; read back during a bind it asks
    // to be connected once the command is over.
    TsFwFaceId alone(DbRef__TsFwBodyId(bodyId), planarFaces(2, 10).at(0));
    TsDbDwgFiler out(TsDb::kIdFiler);
    ASSERT_EQ(alone.dwgOutFields(&out), Tsrn::eOk);
    for (const TsDb::DeepCloneType kind : {TsDb::kDcCopy, TsDb::kDcXrefBind, TsDb::kDcXrefInsert}) {
        SCOPED_TRACE(kind);
        TsDbDwgFiler in(TsDb::kIdFiler);
        in.setBuffer(out.buffer());
        TsFwFaceId back = alone;
        const int before = tsmePendingEndOfCommand();
        TsFwEditorReactor::beginDeepClone(kind, nullptr);
        EXPECT_EQ(back.dwgInFields(&in, kCurrent), Tsrn::eOk);
        TsFwEditorReactor::endDeepClone();
        EXPECT_EQ(tsmePendingEndOfCommand() - before, kind == TsDb::kDcCopy ? 0 : 1);
        tsmeRunEndOfCommandQueue();
    }
}

} // namespace
