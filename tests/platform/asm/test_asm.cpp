// The assembly service stand-in: its registration and the answers of each mode.
#include <asm/TsAsmService.h>

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsRxDictionary.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/TsMeStatus.h>
#include <tsrn/TsRnHost.h>
#include <tsrn/TsRnModules.h>

#include <gtest/gtest.h>

namespace {

// The interface as a caller finds it: by name in the host's service dictionary.
TsAsmInternalApi* lookUp()
{
    // A null result from lookUp can mean that the name is not registered, that internalApi
    // refused, or that the interface is of another type.
    TsImService* s = TsImService::cast(tsrxServiceDictionary()->at("FormwellAssemblies"));
    TsImInternalApi* api = nullptr;
    if (s == nullptr || s->internalApi(api) != TsMe::eOk)
        return nullptr;
    return dynamic_cast<TsAsmInternalApi*>(api);
}

TEST(AsmService, LoadingTheModuleRegistersTheServiceAndUnloadingRemovesIt)
{
    tsrnInitialize();
    std::string why;
    TsRnModule* m = TsRnModules::instance().load(ASM_MODULE_PATH, &why);
    ASSERT_NE(m, nullptr) << why;
    EXPECT_NE(lookUp(), nullptr);
    EXPECT_TRUE(TsRnModules::instance().unload(m->name()));
    // The dictionary is asked directly, because lookUp would also return null for a service that
    // is still there but refuses its interface.
    EXPECT_EQ(tsrxServiceDictionary()->at("FormwellAssemblies"), nullptr);
}

// Registers the service without loading the module and gives each test a fresh database with one
// line in its model space.
class AsmModes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TsAsmService::registerService());
        api = lookUp();
        ASSERT_NE(api, nullptr);
        TsDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(tsdbOpenObject(ms, db.modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
        auto* line = new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0));
        // The append fills in solid, the id the tests work with. Line and record are then closed
        // so that later opens, such as the read in the transform test, find them free.
        ASSERT_EQ(ms->appendTsDbEntity(solid, line), Tsrn::eOk);
        line->close();
        ms->close();
    }
    void TearDown() override
    {
        // The mode lives in the shared service instance, so it is put back before the service
        // goes, or the next test could start in the mode this one left.
        TsAsmService::instance()->setMode(TsAsmService::kComponents);
        TsAsmService::removeService();
    }

    TsDbDatabase db;
    // Id of the line in model space. Despite the name it is a TsDbLine.
    TsDbObjectId solid;
    TsAsmInternalApi* api = nullptr;
};

// kNoComponents differs from kComponents in one answer: block and path still succeed while
// componentOf fails. kRefuse fails all three.
TEST_F(AsmModes, EachModeAnswersAsItsCreationPathNeeds)
{
    struct Case {
        TsAsmService::Mode mode;
        int block, path, component;
    };
    const Case cases[] = {
        {TsAsmService::kComponents, TsMe::eOk, TsMe::eOk, TsMe::eOk},
        {TsAsmService::kNoComponents, TsMe::eOk, TsMe::eOk, TsMe::eFail},
        {TsAsmService::kRefuse, TsMe::eFail, TsMe::eFail, TsMe::eFail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TsAsmService::instance()->setMode(c.mode);
        // Declared inside the loop so that the ids start null for each mode. A null id after a
        // failed call then shows that nothing was handed out, not even a value from the mode
        // before.
        TsDbObjectId block, assembly, component;
        ASSERT_EQ(api->newPartBlock(&db, block, assembly), c.block);
        EXPECT_EQ(block, c.block == TsMe::eOk ? db.modelSpaceId() : TsDbObjectId());
        TsDbObjectIdArray path;
        EXPECT_EQ(api->newPartInstancePath(solid, db.modelSpaceId(), path), c.path);
        EXPECT_EQ(path, c.path == TsMe::eOk ? TsDbObjectIdArray{solid} : TsDbObjectIdArray{});
        EXPECT_EQ(api->componentOf(solid, component), c.component);
        // a component lies in the object's own database
        EXPECT_EQ(component, c.component == TsMe::eOk ? db.modelSpaceId() : TsDbObjectId());
    }
}

TEST_F(AsmModes, ObjectsOutsideTheAssemblyAreRefused)
{
    TsDbObjectId block, assembly, component;
    TsDbObjectIdArray path;
    EXPECT_EQ(api->newPartBlock(nullptr, block, assembly), TsMe::eFail);
    // The line lies in model space, so a path to it from paper space does not exist. A null object
    // is refused in the same way here, while componentOf reports it with a status of its own,
    // eWrongObject.
    EXPECT_EQ(api->newPartInstancePath(solid, db.paperSpaceId(), path), TsMe::eFail);
    EXPECT_EQ(api->newPartInstancePath(TsDbObjectId(), db.modelSpaceId(), path), TsMe::eFail);
    EXPECT_EQ(api->componentOf(TsDbObjectId(), component), TsMe::eWrongObject);
    EXPECT_TRUE(path.empty());
}

TEST_F(AsmModes, LostActiveInstanceAnswerIsSettable)
{
    EXPECT_EQ(api->reportsLostActiveInstance(0), 1);
    TsAsmService::instance()->setLostActiveInstanceAnswer(0);
    EXPECT_EQ(api->reportsLostActiveInstance(0), 0);
    // TearDown resets the mode but not this answer, so the test puts back the 1 it found.
    TsAsmService::instance()->setLostActiveInstanceAnswer(1);
}

TEST_F(AsmModes, ABlockWithoutAPartDefinesNoneAndADefinitionIsNamedByItsDrawing)
{
    // The drawing holds a line and no part: its model space defines no part.
    TsDbObjectId definition = solid;
    // definition goes in holding the line's id, so the null afterwards proves that a failed call
    // clears it. definitionName below does the opposite and leaves its string as it was.
    EXPECT_EQ(api->partDefinitionOf(db.modelSpaceId(), definition), TsMe::eFail);
    EXPECT_TRUE(definition.isNull());
    EXPECT_EQ(api->partDefinitionOf(TsDbObjectId(), definition), TsMe::eFail);

    std::string name = "kept";
    EXPECT_EQ(api->definitionName(TsDbObjectId(), name), TsMe::eWrongObject);
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(api->definitionName(db.modelSpaceId(), name), TsMe::eOk);
    EXPECT_EQ(name, ""); // never saved
    TsAsmService::instance()->setDefinitionName(db.modelSpaceId(), "Bracket");
    EXPECT_EQ(api->definitionName(db.modelSpaceId(), name), TsMe::eOk);
    EXPECT_EQ(name, "Bracket");
    // Names set here stay in the service instance, which TearDown does not clear of them.
    TsAsmService::instance()->clearDefinitionNames();
}

TEST_F(AsmModes, AnOccurrenceTransformMovesTheObjectAndEveryCallIsRecorded)
{
    // The count of three below holds only if the record starts empty.
    TsAsmService::instance()->clearOccurrenceCalls();
    // An entity straight in a space is its own occurrence.
    const TsGeMatrix3d shift = TsGeMatrix3d::translation(TsGeVector3d(0, 5, 0));
    EXPECT_EQ(api->transformOccurrence(TsDbObjectIdArray{solid}, shift), TsMe::eOk);
    {
        TsDbLine* line = nullptr;
        ASSERT_EQ(tsdbOpenObject(line, solid, TsDb::kForRead), Tsrn::eOk);
        EXPECT_DOUBLE_EQ(line->startPoint().y, 5);
        line->close();
    }
    // An empty path is refused but still recorded. The records are therefore 0 for the shift, 1
    // for this refused call and 2 for the mirrored occurrence.
    EXPECT_EQ(api->transformOccurrence(TsDbObjectIdArray{}, shift), TsMe::eFail);
    TsGeMatrix3d mirror;
    // The -1 makes this matrix differ from shift, so the comparison below shows that record 2
    // holds its own call's matrix.
    mirror(2, 2) = -1;
    EXPECT_EQ(api->occurrenceMirrored(TsDbObjectIdArray{solid}, mirror), TsMe::eOk);
    const auto& calls = TsAsmService::instance()->occurrenceCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_FALSE(calls[0].mirrored);
    EXPECT_TRUE(calls[2].mirrored);
    EXPECT_TRUE(calls[2].xform == mirror);
    TsAsmService::instance()->clearOccurrenceCalls();
}

} // namespace
