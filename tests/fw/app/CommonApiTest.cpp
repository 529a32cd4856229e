// The common programming interface as modules without the modeller see it:
// tables of (operation, argument, answer) on a box part.
#include "PartFixture.h"

#include "app/TsFwAppl.h"

#include <tsdb/entities/TsDbLine.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/TsImAppReactor.h>
#include <vmekcom/FormwellComApi.h>

#include <functional>

namespace {

// Counts the space-change calls it receives. It is attached by address, so it must be detached
// before it goes out of scope.
struct SpaceWatch : TsImAppReactor {
    void onSpaceChanged(ImReactorContext) override { ++changes; }
    int changes = 0;
};

// Fetches the interface through its static pointer after the base fixture is set up, and stops the
// test if there is none.
class CommonApiTest : public PartFixture {
protected:
    void SetUp() override
    {
        PartFixture::SetUp();
        api = FormwellComApi::mpFwComApi;
        ASSERT_NE(api, nullptr);
    }
    void activate(const DbRef__TsFwPart& part)
    {
        DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForWrite);
        // A failed assertion here leaves only this helper, not the calling test, which then goes
        // on without the new active part.
        ASSERT_TRUE(appl.isOpen());
        appl->setActivePart(DbRef<TsFwPart>(part.id()));
    }
    FormwellComApi* api = nullptr;
};

TEST_F(CommonApiTest, KindsAndTheirNames)
{
    struct Row {
        int kind;
        const char* name;
    };
    // Kinds 6, 0 and 99 have no name and must answer an empty string, not null, which EXPECT_STREQ
    // would tell apart. The cast lets the table pass such numbers as well.
    for (const Row& r : {Row{1, "TsFwCutLine"}, {2, "FWPART"}, {3, "DATUMAXISDISPLAY"}, {4, "DATUMPLANEDISPLAY"},
                         {5, "FWWORKPOINTDISPLAY"}, {6, ""}, {7, "KLVXEXTERNALTHREAD"}, {0, ""}, {99, ""}})
        EXPECT_STREQ(api->entityTypeName(static_cast<CommonApi::ComEntityType>(r.kind)), r.name) << r.kind;

    const DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    const TsDbObjectId lineId = append(db()->modelSpaceId(), new TsDbLine({0, 0, 0}, {1, 0, 0}));
    TsDbObject* partObj = nullptr;
    TsDbObject* line = nullptr;
    ASSERT_EQ(tsdbOpenObject(partObj, part.id(), TsDb::kForRead), Tsrn::eOk);
    ASSERT_EQ(tsdbOpenObject(line, lineId, TsDb::kForRead), Tsrn::eOk);
    struct Case {
        const char* what;
        TsDbObject* object;
        CommonApi::ComEntityType kind;
        int answer;
    };
    // A null object and an object of another class both answer 0, so callers need not sort them
    // out beforehand.
    for (const Case& c : {Case{"part as part", partObj, CommonApi::kPart, 1},
                          Case{"part as cut line", partObj, CommonApi::kCutLine, 0},
                          Case{"part as work-point display", partObj, CommonApi::kWorkPointDisplay, 0},
                          Case{"line as part", line, CommonApi::kPart, 0},
                          Case{"line as break line", line, CommonApi::kBreakLine, 0},
                          Case{"null as part", nullptr, CommonApi::kPart, 0},
                          Case{"null as work-point display", nullptr, CommonApi::kWorkPointDisplay, 0}}) {
        EXPECT_EQ(api->isEntityType(c.object, c.kind), c.answer) << c.what;
    }
    // Mirroring: only a mirrored part moves through the host entity's own transform.
    const TsGeMatrix3d move = TsGeMatrix3d::translation({1, 0, 0});
    EXPECT_EQ(api->isPartMirrored(partObj), 0);
    EXPECT_EQ(api->isPartMirrored(line), 0);
    EXPECT_EQ(api->isPartMirrored(nullptr), 0);
    EXPECT_EQ(api->transformMirroredPart(nullptr, move), Tsrn::eNotApplicable);
    EXPECT_EQ(api->transformMirroredPart(line, move), Tsrn::eNotApplicable);
    // Unlike transformMirroredPart, which answers eNotApplicable for both, this call tells a null
    // object from one of the wrong class.
    EXPECT_EQ(api->setFeatureShown(nullptr, 1), Tsrn::eInvalidInput);
    EXPECT_EQ(api->setFeatureShown(line, 1), Tsrn::eNotThatKindOfClass);
    // Ends both reads before the same part is opened again for write.
    partObj->close();
    line->close();
    TsDbObject* writable = nullptr;
    ASSERT_EQ(tsdbOpenObject(writable, part.id(), TsDb::kForWrite), Tsrn::eOk);
    // The part is not mirrored, as checked above, and still gets eOk: the status says that the
    // object is a part, not that it is mirrored.
    EXPECT_EQ(api->transformMirroredPart(writable, move), Tsrn::eOk);
    writable->close();
}

TEST_F(CommonApiTest, TheActivePartAndItsPath)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    const TsDbObjectId lineId = append(db()->modelSpaceId(), new TsDbLine({0, 0, 0}, {1, 0, 0}));
    {
        DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForWrite);
        // Clears the active part first, so the two zeros below do not depend on what creating the
        // box left active.
        appl->clearActivePart();
    }
    EXPECT_EQ(api->hasValidActivePart(), 0);
    EXPECT_EQ(api->isInActivePart(part.id()), 0);
    activate(part);
    EXPECT_EQ(api->hasValidActivePart(), 1);
    // The text is empty even though a part is active, so it cannot serve as a test for one.
    EXPECT_STREQ(api->activePartText(), "");
    // The calls are stored as functions and run only in the loop, after the part was activated,
    // and a failure is reported under the row's own description.
    struct Row {
        const char* what;
        std::function<int()> call;
        int answer;
    };
    // The path is compared as a whole: {line, part} ends in the active part and still answers 0,
    // as does an empty path.
    for (const Row& r : std::vector<Row>{
             {"the part is in it", [&] { return api->isInActivePart(part.id()); }, 1},
             {"a line is not", [&] { return api->isInActivePart(lineId); }, 0},
             {"a null id is not", [&] { return api->isInActivePart(TsDbObjectId()); }, 0},
             {"the part's path", [&] { return api->isActivePartPath({part.id()}); }, 1},
             {"a line's path", [&] { return api->isActivePartPath({lineId}); }, 0},
             {"a longer path", [&] { return api->isActivePartPath({lineId, part.id()}); }, 0},
             {"no path", [&] { return api->isActivePartPath({}); }, 0},
         })
        EXPECT_EQ(r.call(), r.answer) << r.what;
}

TEST_F(CommonApiTest, SpaceChangesReachTheApplicationReactors)
{
    boxPart("0,0,0", "1,1,1");
    SpaceWatch watch;
    {
        DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForWrite);
        ASSERT_TRUE(appl.isOpen());
        appl->attachAppReactor(&watch);
    }
    const int told = api->notifySpaceChanged();
    // Other reactors may be attached as well, so the number told is only bounded from below, while
    // the watch itself must have been called exactly once.
    EXPECT_GE(told, 1);
    EXPECT_EQ(watch.changes, 1);
    DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForWrite);
    // The application must drop this address before the local watch is destroyed at the end of the
    // test.
    appl->removeAppReactor(&watch);
}

TEST_F(CommonApiTest, AnObjectThatIsNoCutOrBreakLineOrThreadIsLeftAlone)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    TsDbObjectId out;
    // A recognisable start value: it must still be 7 at the end, which shows that the refused
    // calls leave their output argument untouched.
    int value = 7;
    EXPECT_EQ(api->cutLineOf(part.id(), out, 0), 0);
    EXPECT_EQ(api->breakLineOf(part.id(), out, 0), 0);
    EXPECT_EQ(api->threadOf(part.id(), out, 0), 0);
    EXPECT_TRUE(out.isNull());
    // Of another kind: visibility 34, show and hide leave it alone.
    EXPECT_EQ(api->cutLineVisibility(part.id(), value), 34);
    EXPECT_EQ(api->breakLineVisibility(part.id(), value), 34);
    // Two conventions meet here: showing and highlighting answer 0 for nothing done, while the
    // visibility and thread-display calls answer status 34.
    EXPECT_EQ(api->showCutLine(part.id(), 1), 0);
    EXPECT_EQ(api->showBreakLine(part.id(), 1), 0);
    EXPECT_EQ(api->highlightCutLine(part.id(), 1), 0);
    EXPECT_EQ(api->highlightBreakLine(part.id(), 1), 0);
    for (int status : {api->threadDisplayed(part.id(), value), api->setThreadDisplayed(part.id(), 1)})
        EXPECT_EQ(status, 34);
    EXPECT_EQ(value, 7);
}

} // namespace
