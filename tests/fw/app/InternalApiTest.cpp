// The internal programming interface as the other modules see it: tables of
// (operation, argument, answer) on box parts of a drawing of the in-process host.
#include "PartFixture.h"

#include "app/FwPartCreation.h"
#include "app/TsFwAppl.h"
#include "app/TsFwInternalApi.h"
#include "app/TsFwService.h"
#include "part/TsFwBase.h"

#include <asm/TsAsmService.h>
#include <tsdb/TsDbDatabaseImpl.h>
#include <tsdb/entities/TsDbExtents.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsge/TsGeMatrix3d.h>

#include <gkr/api.h>

#include <functional>

namespace {

// Calls the interface that the Formwell service hands out and compares its integer answers with
// fixed values, first for ids that name no usable part, then for a real box part, and last for
// operations that have nothing to work on. The fixture fetches the interface once per test, after
// the base fixture has set up the drawing, and its helpers make the objects the tables need.
// Creating a new part depends on the assembly service, so a derived fixture registers that service
// and a separate test shows the refusal without it.
class InternalApi : public PartFixture {
protected:
    void SetUp() override
    {
        PartFixture::SetUp();
        TsImInternalApi* raw = nullptr;
        ASSERT_NE(TsFwService::service(), nullptr);
        ASSERT_EQ(TsFwService::service()->internalApi(raw), 0);
        // The service hands out the base interface; the tests call methods of the derived class,
        // so the cast has to succeed before anything else runs.
        api = dynamic_cast<TsFwInternalApi*>(raw);
        ASSERT_NE(api, nullptr);
    }
    int partCount()
    {
        TsDbObjectIdArray parts;
        api->getAllParts(parts, db(), 0, 0);
        return static_cast<int>(parts.size());
    }
    TsDbObjectId line()
    {
        auto* l = new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0));
        return append(db()->modelSpaceId(), l);
    }
    // Draws a second box clear of the one from 0 to 10, erases it and returns its id. The id is
    // still not null, which sets this case apart from the null id in the table.
    TsDbObjectId erasedPart()
    {
        const DbRef__TsFwPart part = boxPart("30,0,0", "31,1,1");
        TsDbObject* obj = nullptr;
        EXPECT_EQ(tsdbOpenObject(obj, part.id(), TsDb::kForWrite), Tsrn::eOk);
        obj->erase();
        obj->close();
        return part.id();
    }
    TsFwInternalApi* api = nullptr;
};

TEST_F(InternalApi, EveryIdSlotAnswersItsStatusForABadIdAndChangesNothing)
{
    // A live part makes the comparison at the end meaningful: a call that touched the wrong part
    // could change the count or the model state.
    boxPart("0,0,0", "10,10,10");
    const TsDbObjectId erased = erasedPart();
    const TsDbObjectId other = line();
    // An id whose drawing is gone, as the objects of an unloaded reference.
    TsDbStub orphan;
    // The id points into the local stub, so the stub has to live as long as the id is used. It is
    // not null, yet there is no drawing behind it.
    const TsDbObjectId unloaded(&orphan);
    // Taken after the erased part and the line were made, so a later difference can come from the
    // calls in the table alone.
    const int parts = partCount();
    const int state = api->modelState(db());

    using Slot = std::function<int(const TsDbObjectId&)>;
    // One operation with the answers expected for the four ids, in the order null, erased, other
    // class, unloaded.
    struct Row {
        const char* slot;
        Slot call;
        int null, erased, other, unloaded;
    };
    TsDbObjectId out;
    TsDbObjectIdArray ids;
    TsDbExtents extents;
    BODY* body = nullptr;
    // The table needs a real body so that setObjectBody is refused because of the id and not
    // because of the body.
    ASSERT_TRUE(api_make_cuboid(1, 1, 1, body).ok());
    // The answers are not uniform, so read them column by column. A null id in setActivePartPath
    // gives 1000 where an erased one gives 1008, and partFeatureCount answers 0 for the line but
    // 1008 for the other three ids. The yes-or-no queries are cast to int and answer 0, that is
    // false. The last two rows take lists and answer 0, so a bad id in a list is passed over
    // without an error.
    const std::vector<Row> rows = {
        {"externalizePart", [&](auto& id) { return api->externalizePart(id); }, 1008, 1008, 1008, 1033},
        {"partOfObject", [&](auto& id) { return api->partOfObject(id, out); }, 1008, 1008, 1000, 1033},
        {"outermostInstanceReference", [&](auto& id) { return api->outermostInstanceReference(id, out); }, 1000,
         1000, 1000, 1000},
        {"featureExtents", [&](auto& id) { return api->featureExtents(id, extents); }, 1008, 1008, 1008, 1033},
        {"deleteFeature", [&](auto& id) { return api->deleteFeature(id, 0); }, 1008, 1008, 1008, 1033},
        {"setActivePartPath", [&](auto& id) { return api->setActivePartPath({id}, 0, 0); }, 1000, 1008, 1008,
         1033},
        {"setObjectBody", [&](auto& id) { return api->setObjectBody(id, body); }, 1008, 1008, 1008, 1033},
        {"partFeatureCount", [&](auto& id) { return api->partFeatureCount(id); }, 1008, 1008, 0, 1008},
        {"isEmptyDefaultPart", [&](auto& id) { return int(api->isEmptyDefaultPart(id)); }, 0, 0, 0, 0},
        {"isPartMaterialized", [&](auto& id) { return int(api->isPartMaterialized(id)); }, 0, 0, 0, 0},
        {"partHasExternalThreads", [&](auto& id) { return int(api->partHasExternalThreads(id)); }, 0, 0, 0, 0},
        {"partHasTappedHoles", [&](auto& id) { return int(api->partHasTappedHoles(id)); }, 0, 0, 0, 0},
        {"isNodeFlagged", [&](auto& id) { return int(api->isNodeFlagged(id)); }, 0, 0, 0, 0},
        {"isSketchAllowed", [&](auto& id) { return int(api->isSketchAllowed(id)); }, 0, 0, 0, 0},
        {"updateParts", [&](auto& id) { return api->updateParts({id}, 0); }, 0, 0, 0, 0},
        {"eraseNodes", [&](auto& id) { return api->eraseNodes(db(), {id}); }, 0, 0, 0, 0},
    };
    // The shared result id is checked after the four calls of a row; it has to stay null, also
    // where the answer was partOfObject's 1000 for the line.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.slot);
        EXPECT_EQ(row.call(TsDbObjectId()), row.null) << "null";
        EXPECT_EQ(row.call(erased), row.erased) << "erased";
        EXPECT_EQ(row.call(other), row.other) << "other class";
        EXPECT_EQ(row.call(unloaded), row.unloaded) << "unloaded";
        EXPECT_TRUE(out.isNull());
    }
    // The four setObjectBody calls were refused, so the body still belongs to the test and is
    // freed here.
    FwApp::deleteBody(body);
    EXPECT_EQ(partCount(), parts);
    EXPECT_EQ(api->modelState(db()), state);
}

TEST_F(InternalApi, PartQueriesOnABoxPart)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "10,10,10");
    TsDbObjectId base;
    int features = 0;
    {
        // Opened in a scope of its own, so the part is closed again before the interface is asked
        // about it.
        DbRef__TsFwPart open(part.id(), TsDb::kForRead);
        base = open->base().id();
        features = open->getAllFeatures().length();
    }
    TsDbObjectId out;
    EXPECT_EQ(api->partOfObject(part.id(), out), 0);
    EXPECT_EQ(out, part.id());
    // The base feature leads back to the part that owns it, and the part itself, asked above,
    // answers with its own id.
    EXPECT_EQ(api->partOfObject(base, out), 0);
    EXPECT_EQ(out, part.id());
    EXPECT_EQ(api->partFeatureCount(part.id()), features);
    EXPECT_TRUE(api->isPartMaterialized(part.id()));
    // A part placed in model space is its own outermost occurrence.
    EXPECT_EQ(api->outermostInstanceReference(part.id(), out), 0);
    EXPECT_EQ(out, part.id());
    EXPECT_EQ(api->countModelSpaceParts(db(), 1), 1);
    // Without first-only a part counts with more than one feature and a body, or a sketch.
    EXPECT_EQ(api->countModelSpaceParts(db(), 0), features > 1 ? 1 : 0);
    TsDbObjectIdArray parts;
    EXPECT_EQ(api->getAllParts(parts, db(), 0, 0), 0);
    EXPECT_EQ(parts, TsDbObjectIdArray{part.id()});
    // A path of the part alone: the identity.
    TsGeMatrix3d m;
    api->instanceTransform({part.id()}, m);
    EXPECT_TRUE(m.isIdentity());

    // A new part waits for its update; the interface's update settles the model.
    EXPECT_NE(api->modelState(db()), 0);
    EXPECT_FALSE(api->isModelStable(db()));
    EXPECT_EQ(api->updateModel(0, 1, 0, 0), 0);
    EXPECT_EQ(api->modelState(db()), 0);
    EXPECT_TRUE(api->isModelStable(db()));
    EXPECT_FALSE(api->isInTransientUpdateState(db()));
    // Updating a part of a settled model answers 0 again and leaves the model state at 0.
    EXPECT_EQ(api->updateParts({part.id()}, 0), 0);
    EXPECT_EQ(api->modelState(db()), 0);
    EXPECT_EQ(api->editedToolBodyCount(db()), 0);
    EXPECT_FALSE(api->isToolBodyEdited(db()));
    EXPECT_FALSE(api->isEditingExternalToolBody());

    // The active part and its path.
    TsDbObjectIdArray path;
    // Starts from a known state, whatever making the box left active. Without an active part the
    // path queries answer 1000 and leave the array empty.
    EXPECT_EQ(api->clearActivePart(db()), 0);
    EXPECT_EQ(api->activePartPath(db(), path), 1000);
    EXPECT_EQ(api->activePartInstancePath(path), 1000);
    EXPECT_TRUE(path.empty());
    std::string name;
    EXPECT_FALSE(api->activePartBaseName(name));
    {
        // The write access ends with this scope, before the interface reads the active part.
        DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForWrite);
        appl->setActivePart(DbRef<TsFwPart>(part.id()));
    }
    EXPECT_EQ(api->activePartPath(db(), path), 0);
    EXPECT_EQ(path.front(), part.id());
    // The part lies directly in model space, so its instance path also begins with the part
    // itself.
    EXPECT_EQ(api->activePartInstancePath(path), 0);
    EXPECT_EQ(path.front(), part.id());
    EXPECT_TRUE(api->activePartBaseName(name));
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(api->activePartSketchCount(), 0);
    EXPECT_EQ(api->clearActivePart(db()), 0);
    EXPECT_EQ(api->activePartPath(db(), path), 1000);
}

TEST_F(InternalApi, SetObjectBodyReplacesAPartsBody)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "10,10,10");
    BODY* body = nullptr;
    ASSERT_TRUE(api_make_cuboid(2, 2, 2, body).ok());
    ASSERT_EQ(api->setObjectBody(part.id(), body), 0);
    DbRef__TsFwPart open(part.id(), TsDb::kForRead);
    // The new cube has a volume of 2 * 2 * 2 = 8; the old body would give 10 * 10 * 10 = 1000.
    EXPECT_NEAR(volume(open->getBody()), 8, 1e-6);
    // A valid part with a null body gets the same 1008 that the table above expects for a null id
    // with a valid body.
    EXPECT_EQ(api->setObjectBody(part.id(), nullptr), 1008);
}

// The part is valid here on purpose: externalizePart answers 1008 for a null id, so the id is
// judged before the operation is reported as not supported.
TEST_F(InternalApi, OperationsOfPartsNotBuiltAnswerNotOffered)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "10,10,10");
    TsDbObjectIdArray ids;
    TsDbObjectId a, b;
    std::string text;
    struct Row {
        const char* slot;
        std::function<int()> call;
    };
    for (const Row& row : std::vector<Row>{
             {"externalizePart", [&] { return api->externalizePart(part.id()); }},
             {"setSuppressColor", [&] { return api->setSuppressColor(1, 0); }},
             {"getSuppressColor", [&] { return api->getSuppressColor(db()); }},
         }) {
        SCOPED_TRACE(row.slot);
        EXPECT_EQ(row.call(), TsMe::eNotSupported);
    }
    // Something that is no loft has no cross-sections.
    ids.assign(2, part.id());
    EXPECT_EQ(api->loftCrossSections(part.id(), ids), TsMe::eWrongObject);
    EXPECT_TRUE(ids.empty());
    ids.assign(2, part.id());
    EXPECT_EQ(api->loftLoopCrossSections(part.id(), ids), TsMe::eWrongObject);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(api->loftCrossSections(TsDbObjectId(), ids), TsMe::eWrongObject);
    // No reference is edited in place: ending one changes nothing; without the
    // assembly setting there are no external constraints to bring along.
    EXPECT_EQ(api->endXrefEdit(1), TsMe::eFail);
    EXPECT_EQ(api->updateExternalConstraints(0), TsMe::eOk);
    // The design-table rows: nothing to list without a table.
    EXPECT_EQ(api->partTableVersions(part.id(), a, ids, b), TsMe::eWrongObject);
    EXPECT_EQ(api->versionName(part.id(), text), TsMe::eWrongObject);
    EXPECT_EQ(api->globalTableVersions(a, ids, b, db()), TsMe::eWrongObject);
    // Updating without a table counts as success, while asking for versions, just above, is
    // answered with an error.
    EXPECT_EQ(api->updateTables(), TsMe::eOk);
    EXPECT_EQ(api->makeEquationAssistant(nullptr, "", nullptr), nullptr);
    EXPECT_FALSE(api->hatchPatternDialog(nullptr));
}

// Adds the assembly service in component mode to the fixture above, as makeNewPartOnly needs it.
class InternalApiParts : public InternalApi {
protected:
    void SetUp() override
    {
        // The drawing and the interface come first, then the service; TearDown goes the other way
        // round, so the service is gone before the drawing and does not reach the next test.
        InternalApi::SetUp();
        ASSERT_TRUE(TsAsmService::registerService());
        TsAsmService::instance()->setMode(TsAsmService::kComponents);
    }
    void TearDown() override
    {
        TsAsmService::removeService();
        InternalApi::TearDown();
    }
};

TEST_F(InternalApiParts, ANewPartFromNothing)
{
    TsDbObjectId part;
    ASSERT_EQ(api->makeNewPartOnly(TsDbObjectId(), 0, part), 0);
    EXPECT_FALSE(part.isNull());
    // The part exists but has no solid yet, unlike the box part, for which the same query is true.
    EXPECT_FALSE(api->isPartMaterialized(part));
}

TEST_F(InternalApi, NoNewPartWithoutTheAssemblyService)
{
    const int parts = partCount();
    // Starts as the id of a real line, so the null id afterwards shows that the refused call reset
    // its result.
    TsDbObjectId part = line();
    EXPECT_EQ(api->makeNewPartOnly(TsDbObjectId(), 0, part), 1001);
    EXPECT_TRUE(part.isNull());
    EXPECT_EQ(api->makeNewPartAndComponent(TsDbObjectId(), 0, part), 1001);
    EXPECT_TRUE(part.isNull());
    // The refusal comes before anything is made: the number of parts is the same as at the start.
    EXPECT_EQ(partCount(), parts);
}

} // namespace
