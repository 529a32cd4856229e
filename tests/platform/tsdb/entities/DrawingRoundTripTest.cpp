/*
 * Saves drawings to disk, reads them into a second database and compares what came back. One
 * entity of each tested kind is built, described as a list of DXF items keyed by handle, and
 * compared with its description after reopening; data missing from that view is checked directly
 * on the reopened objects. Solid bodies need a modelling kernel, so a small fake one is installed
 * through hook tables around each test. Taking the hooks out in the middle of a test shows that
 * body data survives a session without a kernel. The last test uses the same hooks to build
 * subentity paths.
 */
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/TsDbKernelHooks.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDbEntities.h>

#include "EntityTestSupport.h"

#include <cstring>
#include <map>
#include <numbers>
#include <sstream>

using namespace EntityTest;

// The kernel's body type, as far as these tests need one.
class ENTITY {
public:
    // Filed as one word in space-separated text, so it must be non-empty and free of spaces when
    // the body is saved.
    std::string shape;
    TsGeMatrix3d placed;
};

namespace {

constexpr double kPi = std::numbers::pi;

// Kernel stand-in for the tests: a body is a name and a placement, filed as text.
struct FakeKernel {
    // Grows over the whole run and is not reset between tests, so a check has to compare it with a
    // value taken just before.
    static int deletes;
    static Tsrn::ErrorStatus save(TsDbDwgFiler* f, ENTITY* e)
    {
        // Writes the name and then the 16 matrix entries row by row; restore() reads them in the
        // same order, so the two must change together.
        std::ostringstream s;
        s << e->shape;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                s << ' ' << e->placed.entry[r][c];
        f->writeString(s.str());
        return f->filerStatus();
    }
    static Tsrn::ErrorStatus restore(TsDbDwgFiler* f, ENTITY*& e)
    {
        std::string text;
        // On a failed read e is left alone and no body is allocated.
        if (f->readString(&text) != Tsrn::eOk)
            return f->filerStatus();
        std::istringstream s(text);
        auto* body = new ENTITY;
        s >> body->shape;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                s >> body->placed.entry[r][c];
        // The new body now belongs to the caller, to be freed through destroy().
        e = body;
        return Tsrn::eOk;
    }
    static void destroy(ENTITY* e)
    {
        ++deletes;
        delete e;
    }
    static bool transform(ENTITY* e, const TsGeMatrix3d& m)
    {
        // Multiplies from the left, so the new transform acts after the placement already there.
        e->placed.preMultBy(m);
        return true;
    }
    static bool draw(const ENTITY* e, TsGiWorldDraw* wd)
    {
        // Draws the unit segment along X as moved by the placement, so a body yields one primitive
        // with two points.
        const TsGePoint3d pts[2] = {e->placed * TsGePoint3d(0, 0, 0), e->placed * TsGePoint3d(1, 0, 0)};
        wd->geometry().polyline(2, pts);
        return true;
    }
    static bool subents(const ENTITY*, TsDb::SubentType type, std::intptr_t marker, std::vector<TsDbSubentId>& ids)
    {
        // Markers of zero or less name no subentity. Positive ones map to ten times the marker, so
        // marker 3 gives index 30 and the result cannot be mistaken for the marker itself.
        if (marker <= 0)
            return false;
        ids.emplace_back(type, marker * 10);
        return true;
    }
    static void install()
    {
        TsDbKernelHooks k;
        k.saveEntity = &save;
        k.restoreEntity = &restore;
        tsdbSetKernelHooks(k);
        TsDbBodyHooks b;
        b.deleteBody = &destroy;
        b.transformBody = &transform;
        b.drawBody = &draw;
        b.subentIdsAtMarker = &subents;
        tsdbSetBodyHooks(b);
    }
    static void uninstall()
    {
        // Default-constructed tables hold none of the functions above, which puts the library in
        // the state of having no kernel.
        tsdbSetKernelHooks(TsDbKernelHooks());
        tsdbSetBodyHooks(TsDbBodyHooks());
    }
};
int FakeKernel::deletes = 0;

// The DXF items of an entity with ids replaced by the handles they stand for, without the
// entity's own handle and owner: what must survive a save and reopen.
std::vector<std::string> describe(const TsDbEntity* e)
{
    TsDbDxfFiler f(TsDb::kBagFiler, e->database());
    EXPECT_EQ(e->dxfOutFields(&f), Tsrn::eOk);
    std::vector<std::string> out{e->isA()->name()};
    for (const TsResBufItem& it : f.items()) {
        if (it.code == 5 || it.code == 330)
            continue;
        std::ostringstream s;
        // 17 significant digits are enough to tell any two doubles apart, so comparing the strings
        // compares the values exactly.
        s.precision(17);
        s << it.code << ':';
        if (it.isInt())
            s << it.asInt();
        else if (it.isReal())
            s << it.asReal();
        else if (it.isPoint())
            s << it.asPoint().x << ',' << it.asPoint().y << ',' << it.asPoint().z;
        else if (it.isString())
            s << '"' << it.asString() << '"';
        else if (it.isId())
            s << "#" << (it.asId().isNull() ? std::string("null") : it.asId().handle().toString());
        else if (it.isBinary())
            s << it.asBinary().size() << " bytes";
        // Binary items contribute their size alone; the content of kernel bodies is checked
        // separately in the tests.
        out.push_back(s.str());
    }
    return out;
}

// Model space of a database: handle -> description of each entity.
std::map<std::string, std::vector<std::string>> describeModelSpace(TsDbDatabase& db)
{
    // Handles are stored in the file and stay the same after reopening, so they can pair up
    // entities from two databases.
    std::map<std::string, std::vector<std::string>> out;
    TsDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(tsdbOpenObject(ms, db.modelSpaceId(), TsDb::kForRead), Tsrn::eOk);
    // The ids are copied out so that the block record can be closed before its entities are
    // opened.
    const std::vector<TsDbObjectId> ids = ms->entityIds();
    ms->close();
    for (const TsDbObjectId& id : ids) {
        TsDbEntity* e = nullptr;
        EXPECT_EQ(tsdbOpenObject(e, id, TsDb::kForRead), Tsrn::eOk);
        // EXPECT_EQ does not leave the function, so a failed open still arrives here with a null
        // pointer.
        if (e) {
            out[id.handle().toString()] = describe(e);
            e->close();
        }
    }
    return out;
}

// A drawing with one entity of every kind (and a block and a dimension style).
void buildDrawing(TsDbDatabase& db)
{
    auto* line = new TsDbLine(TsGePoint3d(1, 2, 3), TsGePoint3d(4, 5, 6));
    line->setColorIndex(1);
    line->setLinetypeScale(0.5);
    line->setLineWeight(TsDb::kLnWt025);
    addToModelSpace(db, line);
    addToModelSpace(db, new TsDbArc(TsGePoint3d(1, 1, 0), TsGeVector3d(0, 1, 1), 2.0, 0.5, 4.0));
    addToModelSpace(db, new TsDbCircle(TsGePoint3d(-1, 0, 2), TsGeVector3d(1, 0, 0), 3.5));
    addToModelSpace(db, new TsDbEllipse(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(3, 1, 0), 0.4, 0.2, 5.0));
    // Degree 3 with 5 control points needs 5 + 3 + 1 = 9 knots, and being rational it needs one
    // weight per control point. Changing one list means changing the others.
    addToModelSpace(db, new TsDbSpline(3, true, false, false,
                                       {{0, 0, 0}, {1, 2, 0}, {3, 3, 1}, {4, 0, 0}, {6, 1, 0}},
                                       {0, 0, 0, 0, 0.4, 1, 1, 1, 1}, {1, 0.5, 2, 1, 1}));
    // Defined by fit points and end tangents instead of control points; the reopened spline is
    // recognized by its fit data, and its 4 points and end tangent (0, 1, 0) are checked.
    addToModelSpace(db, new TsDbSpline(std::vector<TsGePoint3d>{{0, 0, 0}, {1, 1, 0}, {3, 0, 0}, {4, 2, 1}},
                                       TsGeVector3d(1, 0, 0), TsGeVector3d(0, 1, 0)));
    auto* point = new TsDbPoint(TsGePoint3d(7, 8, 9));
    point->setVisibility(TsDb::kInvisible);
    addToModelSpace(db, point);

    auto* lw = new TsDbPolyline;
    lw->addVertexAt(0, TsGePoint2d(0, 0), 0.5, 0.1, 0.2);
    lw->addVertexAt(1, TsGePoint2d(4, 0));
    lw->addVertexAt(2, TsGePoint2d(4, 3), -1.0);
    lw->setClosed(true);
    lw->setNormal(TsGeVector3d(0, 0, -1));
    lw->setElevation(2.0);
    addToModelSpace(db, lw);

    // One bulge per vertex. The 0.3 on the second vertex and the elevation 1.5 are looked for
    // again after reopening.
    std::vector<double> bulges{0.0, 0.3, 0.0};
    auto* p2 = new TsDb2dPolyline(TsDb::k2dSimplePoly, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, 1.5, true, 0.0, 0.0, &bulges);
    addToModelSpace(db, p2);
    addToModelSpace(db, new TsDb3dPolyline(TsDb::k3dSimplePoly, {{0, 0, 0}, {1, 2, 3}, {4, 5, 6}}));

    // A block with two entities and a reference to it.
    TsDbBlockTable* table = nullptr;
    EXPECT_EQ(db.getBlockTable(table, TsDb::kForWrite), Tsrn::eOk);
    auto* block = new TsDbBlockTableRecord;
    block->setName("PART");
    block->setOrigin(TsGePoint3d(1, 0, 0));
    TsDbObjectId blockId;
    // The record joins the table before entities are appended, which also yields the id that the
    // reference below needs. The table can be closed now, while the record stays open for the
    // appends.
    EXPECT_EQ(table->add(blockId, block), Tsrn::eOk);
    table->close();
    auto* inner = new TsDbLine(TsGePoint3d(1, 0, 0), TsGePoint3d(2, 0, 0));
    inner->setColorIndex(0);
    // Entities inside the block are not in model space, so they do not count towards the 24
    // expected there.
    EXPECT_EQ(block->appendTsDbEntity(inner), Tsrn::eOk);
    inner->close();
    auto* innerCircle = new TsDbCircle(TsGePoint3d(1, 1, 0), TsGeVector3d(0, 0, 1), 0.5);
    EXPECT_EQ(block->appendTsDbEntity(innerCircle), Tsrn::eOk);
    innerCircle->close();
    block->close();
    auto* ref = new TsDbBlockReference(TsGePoint3d(10, 0, 0), blockId);
    ref->setRotation(kPi / 2);
    ref->setScaleFactors(TsGeScale3d(2, 2, 2));
    ref->setColorIndex(5);
    addToModelSpace(db, ref);

    auto* text = new TsDbText(TsGePoint3d(0, -5, 0), "Note", db.textStyleId("Standard"), 0.5, 0.3);
    addToModelSpace(db, text);
    auto* mtext = new TsDbMText;
    mtext->setLocation(TsGePoint3d(2, -5, 0));
    mtext->setContents("{\\C1;First}\\PSecond line");
    mtext->setTextHeight(0.25);
    mtext->setAttachment(TsDbMText::kMiddleLeft);
    mtext->setTextStyle(db.textStyleId("Standard"));
    // The id is kept because the leader below attaches to this text, so the text has to be added
    // first.
    const TsDbObjectId mtextId = addToModelSpace(db, mtext);

    auto* leader = new TsDbLeader;
    leader->appendVertex(TsGePoint3d(0, 0, 0));
    leader->appendVertex(TsGePoint3d(1, 1, 0));
    leader->appendVertex(TsGePoint3d(2, 1, 0));
    leader->setDimensionStyle(db.dimStyleId("Standard"));
    leader->attachAnnotation(mtextId);
    addToModelSpace(db, leader);

    auto* aligned = new TsDbAlignedDimension(TsGePoint3d(0, 0, 0), TsGePoint3d(3, 4, 0), TsGePoint3d(0, 2, 0), "<> mm");
    aligned->setDimdec(2);
    addToModelSpace(db, aligned);
    auto* rotated = new TsDbRotatedDimension(0.0, TsGePoint3d(0, 0, 0), TsGePoint3d(3, 4, 0), TsGePoint3d(0, 6, 0));
    rotated->setTextPosition(TsGePoint3d(1, 7, 0));
    addToModelSpace(db, rotated);
    addToModelSpace(db, new TsDbRadialDimension(TsGePoint3d(0, 0, 0), TsGePoint3d(2, 0, 0), 1.0));
    addToModelSpace(db, new TsDbDiametricDimension(TsGePoint3d(2, 0, 0), TsGePoint3d(-2, 0, 0), 0.5));
    addToModelSpace(db, new TsDb2LineAngularDimension(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0), TsGePoint3d(0, 0, 0),
                                                      TsGePoint3d(0, 1, 0), TsGePoint3d(1, 1, 0)));
    addToModelSpace(db, new TsDb3PointAngularDimension(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0), TsGePoint3d(-1, 0, 0),
                                                       TsGePoint3d(0, 1, 0)));
    auto* ordinate = new TsDbOrdinateDimension(false, TsGePoint3d(3, 4, 0), TsGePoint3d(5, 6, 0));
    ordinate->setOrigin(TsGePoint3d(1, 1, 0));
    addToModelSpace(db, ordinate);

    auto* mesh = new TsDbPolyFaceMesh;
    for (const TsGePoint3d& p : {TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0), TsGePoint3d(1, 1, 0), TsGePoint3d(0, 1, 1)})
        mesh->appendVertex(new TsDbPolyFaceMeshVertex(p));
    // Faces name vertices by position, counting from 1 in the order they were appended. A zero
    // leaves the fourth corner unused, making a triangle, and a minus sign hides the edge that
    // starts at that vertex, here the one from 3 back to 1.
    mesh->appendFaceRecord(new TsDbFaceRecord(1, 2, -3, 0));
    mesh->appendFaceRecord(new TsDbFaceRecord(1, 3, 4, 0));
    addToModelSpace(db, mesh);

    auto* body = new TsDbBody;
    auto* kernelBody = new ENTITY;
    kernelBody->shape = "brick";
    // The entity takes over the kernel body, which is later freed through the deleteBody hook and
    // must not be deleted here.
    body->setBody(kernelBody);
    addToModelSpace(db, body);
    auto* solid = new TsDb3dSolid;
    auto* kernelSolid = new ENTITY;
    kernelSolid->shape = "cylinder";
    // Moved off the origin so that the check after reopening covers the placement as well as the
    // name.
    kernelSolid->placed = TsGeMatrix3d::translation({0, 0, 4});
    solid->setBody(kernelSolid);
    addToModelSpace(db, solid);
}

class DrawingRoundTrip : public ::testing::Test {
protected:
    // The hooks are shared by all databases, so each test sets them and TearDown clears them even
    // when an assertion ends the test early. Databases local to the test body are destroyed before
    // TearDown, while the fake can still delete their bodies.
    void SetUp() override { FakeKernel::install(); }
    void TearDown() override { FakeKernel::uninstall(); }
};

TEST_F(DrawingRoundTrip, EveryEntityKindSurvivesSaveAndReopen)
{
    const std::string path = tempPath("every_kind.dwg");
    std::map<std::string, std::vector<std::string>> before;
    {
        // The inner scope destroys this database before the file is read, so the comparison rests
        // on the file and the saved descriptions alone.
        TsDbDatabase db;
        buildDrawing(db);
        before = describeModelSpace(db);
        ASSERT_EQ(db.saveAs(path.c_str()), Tsrn::eOk) << db.lastErrorMessage();
    }
    // The number of addToModelSpace() calls in buildDrawing(). Adding an entity there means
    // raising this, and it guards against comparing two maps that are both too small.
    ASSERT_EQ(before.size(), 24u);
    TsDbDatabase back(false);
    ASSERT_EQ(back.readDwgFile(path.c_str()), Tsrn::eOk) << back.lastErrorMessage();
    EXPECT_TRUE(back.loadProblems().empty());
    const auto after = describeModelSpace(back);
    // With equal sizes, finding each old handle in the new map also proves that no extra entity
    // appeared.
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [handle, desc] : before) {
        SCOPED_TRACE(handle);
        ASSERT_TRUE(after.count(handle));
        EXPECT_EQ(after.at(handle), desc);
    }

    // Spot checks of what the DXF view does not show: vertices, fit data, kernel bodies.
    TsDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(tsdbOpenObject(ms, back.modelSpaceId(), TsDb::kForRead), Tsrn::eOk);
    const std::vector<TsDbObjectId> ids = ms->entityIds();
    ms->close();
    // Counts the branches taken below. Without it a kind that came back as another class would
    // skip its checks and the test would still pass.
    int seen = 0;
    for (const TsDbObjectId& id : ids) {
        TsDbEntity* e = nullptr;
        ASSERT_EQ(tsdbOpenObject(e, id, TsDb::kForRead), Tsrn::eOk);
        if (auto* p2 = TsDb2dPolyline::cast(e)) {
            ++seen;
            EXPECT_EQ(p2->numVertices(), 3);
            std::vector<TsGePoint3d> grips;
            p2->getGripPoints(grips);
            ASSERT_EQ(grips.size(), 3u);
            // The third vertex was given as (2, 2, 0); its height comes from the polyline's
            // elevation of 1.5.
            expectNear(grips[2], {2, 2, 1.5});
            TsDbObjectIterator* it = p2->vertexIterator();
            // Moves from the first vertex to the second, the one that carries the bulge.
            it->step();
            TsDb2dVertex* v = nullptr;
            ASSERT_EQ(it->getEntity(v, TsDb::kForRead), Tsrn::eOk);
            EXPECT_DOUBLE_EQ(v->bulge(), 0.3);
            EXPECT_EQ(v->ownerId(), id);
            v->close();
            delete it;
        } else if (auto* s = TsDbSpline::cast(e); s && s->hasFitData()) {
            ++seen;
            EXPECT_EQ(s->numFitPoints(), 4);
            TsGeVector3d st, et;
            EXPECT_EQ(s->getFitTangents(st, et), Tsrn::eOk);
            expectNear(et, {0, 1, 0});
        } else if (auto* b = TsDb3dSolid::cast(e)) {
            ++seen;
            ASSERT_NE(b->body(), nullptr);
            EXPECT_EQ(b->body()->shape, "cylinder");
            // A translation sits in the last column of the matrix, so the move by 4 along Z is
            // found in row 2, column 3.
            EXPECT_NEAR(b->body()->placed.entry[2][3], 4.0, 0.0);
        } else if (auto* m = TsDbPolyFaceMesh::cast(e)) {
            ++seen;
            EXPECT_EQ(m->numVertices(), 4);
            EXPECT_EQ(m->numFaces(), 2);
            TsGiRecordingDraw rec;
            rec.drawEntity(m);
            EXPECT_EQ(rec.primitives().size(), 5u); // six edges, one hidden
        } else if (auto* r = TsDbBlockReference::cast(e)) {
            ++seen;
            TsDbBlockTableRecord* blk = nullptr;
            ASSERT_EQ(tsdbOpenObject(blk, r->blockTableRecord(), TsDb::kForRead), Tsrn::eOk);
            std::vector<TsDbObjectId> refs;
            blk->getBlockReferenceIds(refs);
            // Exactly one reference is expected: a missing entry or a duplicate after loading
            // would both fail.
            EXPECT_EQ(refs, std::vector<TsDbObjectId>{id});
            EXPECT_EQ(blk->entityIds().size(), 2u);
            blk->close();
        }
        e->close();
    }
    EXPECT_EQ(seen, 5);
}

TEST_F(DrawingRoundTrip, BodyBytesAreKeptWhenTheKernelIsAbsent)
{
    const std::string path = tempPath("bodies.dwg");
    const std::string copyPath = tempPath("bodies_copy.dwg");
    {
        TsDbDatabase db;
        auto* body = new TsDbBody;
        auto* k = new ENTITY;
        k->shape = "wedge";
        body->setBody(k);
        addToModelSpace(db, body);
        ASSERT_EQ(db.saveAs(path.c_str()), Tsrn::eOk);
    }
    // Done after the first database is gone, so that its body was still deleted by the kernel that
    // made it.
    FakeKernel::uninstall();
    {
        // Without the kernel the body cannot be used, but its bytes go back out unchanged.
        TsDbDatabase db(false);
        ASSERT_EQ(db.readDwgFile(path.c_str()), Tsrn::eOk);
        TsDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(tsdbOpenObject(ms, db.modelSpaceId(), TsDb::kForRead), Tsrn::eOk);
        const TsDbObjectId id = ms->entityIds().front();
        ms->close();
        TsDbBody* body = nullptr;
        ASSERT_EQ(tsdbOpenObject(body, id, TsDb::kForWrite), Tsrn::eOk);
        // No kernel can restore the body, so there is no pointer to hand out, yet isNull() is
        // false because the entity still holds the stored bytes. A caller must not take a null
        // body() for an empty entity.
        EXPECT_EQ(body->body(), nullptr);
        EXPECT_FALSE(body->isNull());
        // Refusing matters here: reporting success without changing the stored bytes would lose
        // the move.
        EXPECT_EQ(body->transformBy(TsGeMatrix3d::translation({1, 0, 0})), Tsrn::eNotImplemented);
        body->close();
        ASSERT_EQ(db.saveAs(copyPath.c_str()), Tsrn::eOk);
    }
    // The kernel returns before the copy is read, so the bytes that passed through the session
    // without it can be restored and compared.
    FakeKernel::install();
    TsDbDatabase db(false);
    ASSERT_EQ(db.readDwgFile(copyPath.c_str()), Tsrn::eOk);
    TsDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(tsdbOpenObject(ms, db.modelSpaceId(), TsDb::kForRead), Tsrn::eOk);
    const TsDbObjectId id = ms->entityIds().front();
    ms->close();
    TsDbBody* body = nullptr;
    ASSERT_EQ(tsdbOpenObject(body, id, TsDb::kForWrite), Tsrn::eOk);
    ASSERT_NE(body->body(), nullptr);
    EXPECT_EQ(body->body()->shape, "wedge");
    EXPECT_EQ(body->transformBy(TsGeMatrix3d::translation({1, 0, 0})), Tsrn::eOk);
    // The placement was the identity, so the move by 1 along X shows directly in row 0 of the last
    // column.
    EXPECT_NEAR(body->body()->placed.entry[0][3], 1.0, 0.0);
    // Replacing the body deletes the old one through the kernel.
    const int deletes = FakeKernel::deletes;
    body->setBody(new ENTITY);
    EXPECT_EQ(FakeKernel::deletes, deletes + 1);
    body->close();
}

TEST_F(DrawingRoundTrip, SubentityPathsRunFromTheOutermostInsert)
{
    TsDbDatabase db;
    auto* solid = new TsDb3dSolid;
    solid->setBody(new ENTITY);
    const TsDbObjectId id = addToModelSpace(db, solid);
    // Plain points stand in for the two inserts, because the path is built from ids.
    const TsDbObjectId outer = addToModelSpace(db, new TsDbPoint);
    const TsDbObjectId inner = addToModelSpace(db, new TsDbPoint);
    TsDb3dSolid* s = nullptr;
    ASSERT_EQ(tsdbOpenObject(s, id, TsDb::kForRead), Tsrn::eOk);
    // The stack runs from the solid outwards, while the returned path runs from the outermost
    // insert inwards, so the expected ids are in reverse order. The count of 2 passed below covers
    // the inserts and leaves out the solid.
    const TsDbObjectId stack[3] = {id, inner, outer};
    int n = 0;
    TsDbFullSubentPath* paths = nullptr;
    ASSERT_EQ(s->getSubentPathsAtGsMarker(TsDb::kFaceSubentType, 3, TsGePoint3d(), TsGeMatrix3d(), n, paths, 2, stack),
              Tsrn::eOk);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(paths[0].objectIds(), (std::vector<TsDbObjectId>{outer, inner, id}));
    // The fake kernel turned marker 3 into index 30, which proves that the marker reached the hook
    // and its answer came back.
    EXPECT_EQ(paths[0].subentId(), TsDbSubentId(TsDb::kFaceSubentType, 30));
    // The array was allocated for the caller and needs the array form of delete.
    delete[] paths;
    // The hook rejects marker 0. On this failure paths must be reset to null, since it still holds
    // the address of the array just deleted.
    EXPECT_EQ(s->getSubentPathsAtGsMarker(TsDb::kFaceSubentType, 0, TsGePoint3d(), TsGeMatrix3d(), n, paths),
              Tsrn::eInvalidInput);
    EXPECT_EQ(paths, nullptr);
    s->close();
}

} // namespace
