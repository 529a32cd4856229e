// The feature display entity: construction, visibility, filing for each filer
// kind, cloning, the sub-entity answers, and the erase that goes through the
// feature's part; the text-profile and work-coordinate-system displays.
#include "FeaturePartSupport.h"

#include "app/TsFwEditorReactor.h"
#include "feature/KlvxTextDisplay.h"
#include "feature/TsFwFeatureDisplay.h"
#include "feature/work/TsFwDatumSystemDisplay.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/entities/TsDbPoint.h>
#include <tsme/TsMeDatabaseMgr.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnSysVars.h>

#include <memory>

namespace {

// Holds one part with a single work plane. The tests make displays for that plane and watch what
// happens to the display and to the part behind it.
class FeatureDisplays : public FeaturePartTest {
protected:
    void SetUp() override
    {
        FeaturePartTest::SetUp();
        plane = feature("WorkPlane1");
        partId = makePart({plane});
    }
    void TearDown() override
    {
        // EXPERT and the input queue outlive the test, so both are reset before the base class
        // takes its own things down.
        setExpert(0);
        TsRnInput::instance().clear();
        FeaturePartTest::TearDown();
    }
    // A display of the work plane in model space.
    TsDbObjectId addDisplay(TsFwFeatureDisplay* d)
    {
        // Takes a display made with new and gives it to the database, then closes both it and
        // model space. Callers must go on with the returned id and open the display again, not use
        // the pointer they passed.
        TsDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(tsdbOpenObject(ms, mDb->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
        TsDbObjectId id;
        EXPECT_EQ(ms->appendTsDbEntity(id, d), Tsrn::eOk);
        ms->close();
        d->close();
        return id;
    }
    // The user erases the display with these objects selected.
    Tsrn::ErrorStatus userErase(const TsDbObjectId& display, const std::vector<TsDbObjectId>& selected)
    {
        // The selection has to exist while erase() runs, because the display decides from it
        // whether the user meant this display. It is freed afterwards, and the display is closed
        // even when the erase was refused.
        tds_name ss;
        tsrnMakeSelection(selected, ss, true);
        TsFwFeatureDisplay* d = nullptr;
        EXPECT_EQ(tsdbOpenObject(d, display, TsDb::kForWrite), Tsrn::eOk);
        const Tsrn::ErrorStatus es = d->erase();
        d->close();
        tsedSSFree(ss);
        return es;
    }
    static void setExpert(int level)
    {
        resbuf rb{};
        // EXPERT is a short integer variable, so both the type code and the short member of the
        // buffer have to be set.
        rb.restype = TSRT_SHORT;
        rb.resval.rint = static_cast<short>(level);
        tsedSetVar("EXPERT", &rb);
    }

    DbRef__TsFwFeature plane;
    TsDbObjectId partId;
};

TEST_F(FeatureDisplays, StartsHiddenOnRequestAndShowsAgain)
{
    const TsDbObjectId id = addDisplay(new TsFwFeatureDisplay(plane, 0));
    TsFwFeatureDisplay* d = nullptr;
    ASSERT_EQ(tsdbOpenObject(d, id, TsDb::kForWrite), Tsrn::eOk);
    EXPECT_EQ(d->isVisible(), 0);
    // A new display starts without this flag, so an erase counts as the user's until someone sets
    // it.
    EXPECT_EQ(d->eraseProgrammatically(), 0);
    d->makeVisible();
    EXPECT_EQ(d->isVisible(), 1);
    d->makeInvisible();
    EXPECT_EQ(d->isVisible(), 0);
    d->close();
    // A temporary that is never added to a drawing; visibility doesn't depend on being in one.
    EXPECT_EQ(TsFwFeatureDisplay(plane, 1).isVisible(), 1);
}

TEST_F(FeatureDisplays, FileAndUndoCarryTheFeatureOtherFilersDoNot)
{
    TsFwFeatureDisplay source(plane, 1);
    struct Case {
        const char* name;
        TsDb::FilerType kind;
        bool carried;
    } cases[] = {
        {"file", TsDb::kFileFiler, true},
        {"undo", TsDb::kUndoFiler, true},
        {"copy", TsDb::kCopyFiler, false},
        {"deep clone", TsDb::kDeepCloneFiler, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsDbDwgFiler filer(c.kind, mDb.get());
        ASSERT_EQ(source.dwgOutFields(&filer), Tsrn::eOk);
        // The filer is written and read through the same position, so it has to go back to the
        // start before reading.
        filer.seek(0);
        TsFwFeatureDisplay back;
        ASSERT_EQ(back.dwgInFields(&filer), Tsrn::eOk);
        // The fresh display has no feature, so equality with the plane can come from the filer
        // alone. For the copy and deep clone filers the two must differ.
        EXPECT_EQ(back.feature() == plane, c.carried);
    }
    // Nothing is read from a drawing whose classes are proxies.
    const TsDbObjectId id = addDisplay(new TsFwFeatureDisplay());
    TsFwFeatureDisplay* d = nullptr;
    ASSERT_EQ(tsdbOpenObject(d, id, TsDb::kForWrite), Tsrn::eOk);
    TsDbDwgFiler file(TsDb::kFileFiler, mDb.get());
    source.dwgOutFields(&file);
    file.seek(0);
    TsMeDatabaseMgr::setProxyState(mDb.get(), true);
    EXPECT_EQ(d->dwgInFields(&file), Tsrn::eMakeMeProxy);
    // Switched back at once, as the database is still used by the rest of the test.
    TsMeDatabaseMgr::setProxyState(mDb.get(), false);
    EXPECT_TRUE(d->feature().isNull());
    d->close();

    TsFwFeatureDisplay copy;
    // Unlike a pass through the copy filer, copyFrom does carry the feature over.
    EXPECT_EQ(copy.copyFrom(&source), Tsrn::eOk);
    EXPECT_EQ(copy.feature(), plane);
}

TEST_F(FeatureDisplays, AnswersOfTheEntityProtocol)
{
    TsFwFeatureDisplay d(plane, 1);
    TsDbDxfFiler dxf(TsDb::kFileFiler);
    EXPECT_EQ(d.dxfOutFields(&dxf), Tsrn::eNotApplicable);
    TsDbExtents ext;
    EXPECT_EQ(d.getGeomExtents(ext), Tsrn::eInvalidExtents);
    std::vector<TsGePoint3d> grips;
    EXPECT_EQ(d.getGripPoints(grips), Tsrn::eOk);
    EXPECT_TRUE(grips.empty());
    // Just this bit is tested, since other attribute bits may be set as well.
    EXPECT_NE(d.setAttributes(nullptr) & 0x40u, 0u);

    int n = 0;
    TsDbFullSubentPath* paths = nullptr;
    // The request is for a face, but the display answers with one edge path whose index is the
    // marker, here 7.
    ASSERT_EQ(d.getSubentPathsAtGsMarker(TsDb::kFaceSubentType, 7, TsGePoint3d(), TsGeMatrix3d(), n, paths), Tsrn::eOk);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(paths[0].subentId().type(), TsDb::kEdgeSubentType);
    EXPECT_EQ(paths[0].subentId().index(), 7);
    // The entity is a new one owned by the caller, hence the unique_ptr.
    std::unique_ptr<TsDbEntity> point(d.subentPtr(paths[0]));
    EXPECT_NE(TsDbPoint::cast(point.get()), nullptr);
    EXPECT_EQ(d.subentPtr(TsDbFullSubentPath(TsDb::kFaceSubentType, 1)), nullptr);
    // The path array was allocated for the caller, who must release it with delete[].
    delete[] paths;

    // An explode clones no display, and says so by success.
    TsDbIdMapping map;
    TsFwEditorReactor::beginDeepClone(TsDb::kDcExplode, &map);
    // Starts as a non-null address that is never followed, so the null found below must have been
    // written by deepClone.
    TsDbObject* clone = reinterpret_cast<TsDbObject*>(&d);
    EXPECT_EQ(d.deepClone(nullptr, clone, map), Tsrn::eOk);
    EXPECT_EQ(clone, nullptr);
    // Pairs with beginDeepClone, so the reactor doesn't take later clones for part of an explode.
    TsFwEditorReactor::endDeepClone();

    KlvxTextDisplay* text = KlvxTextDisplay::cast(KlvxTextDisplay::desc()->create());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->feature().isNull());
    // Made through the class descriptor and never added to a database, so the test has to delete
    // it.
    delete text;
}

TEST_F(FeatureDisplays, TheFeatureErasesItsDisplayWithoutAsking)
{
    const TsDbObjectId id = addDisplay(new TsFwFeatureDisplay(plane, 1));
    TsFwFeatureDisplay* d = nullptr;
    ASSERT_EQ(tsdbOpenObject(d, id, TsDb::kForWrite), Tsrn::eOk);
    // Marks the next erase as coming from the feature. No answer is queued, and the part must
    // survive.
    d->setEraseProgrammatically(1);
    EXPECT_EQ(d->erase(), Tsrn::eOk);
    // The flag serves one erase and is then cleared.
    EXPECT_EQ(d->eraseProgrammatically(), 0);
    d->close();
    EXPECT_TRUE(id.isErased());
    EXPECT_FALSE(partId.isErased());
}

TEST_F(FeatureDisplays, UserEraseOfTheSelectedDisplayAsksAndErasesThePart)
{
    const TsDbObjectId id = addDisplay(new TsFwFeatureDisplay(plane, 1));
    // Cancelled: refused, nothing erased.
    TsRnInput::instance().push("^C");
    // The two refusals come first because they leave the display in place, so the same id can be
    // used again for the answer that erases.
    EXPECT_EQ(userErase(id, {id}), Tsrn::eVetoed);
    EXPECT_FALSE(id.isErased());
    EXPECT_FALSE(partId.isErased());
    TsRnInput::instance().push("No");
    EXPECT_EQ(userErase(id, {id}), Tsrn::eVetoed);
    EXPECT_FALSE(partId.isErased());
    // Enter takes the default "Yes".
    TsRnInput::instance().push("");
    // The result is the erased part, so the status of the display's own erase is not looked at.
    userErase(id, {id});
    EXPECT_TRUE(partId.isErased());
}

TEST_F(FeatureDisplays, AnExpertIsNotAsked)
{
    const TsDbObjectId id = addDisplay(new TsFwFeatureDisplay(plane, 1));
    setExpert(5);
    TsRnInput::instance().push("No"); // would refuse, were it asked
    userErase(id, {id});
    EXPECT_TRUE(partId.isErased());
    // The queued "No" is still there, which proves that no question read it.
    EXPECT_EQ(TsRnInput::instance().size(), 1u);
}

TEST_F(FeatureDisplays, AnotherDisplayOfThePartInTheSelectionKeepsThisOne)
{
    const TsDbObjectId id = addDisplay(new TsFwFeatureDisplay(plane, 1));
    const TsDbObjectId other = addDisplay(new TsFwFeatureDisplay(plane, 1));
    // The selection holds the other display of the same part and not the one being erased. The
    // erase is refused without a question, so no answer is queued.
    EXPECT_EQ(userErase(id, {other}), Tsrn::eVetoed);
    EXPECT_FALSE(id.isErased());
    EXPECT_FALSE(partId.isErased());
}

TEST_F(FeatureDisplays, WorkSystemDisplayFilesItsSystemForFileAndUndoOnly)
{
    TsFwDatumSystemDisplay fresh;
    EXPECT_EQ(fresh.axisLength(), 1.0);
    TsFwDatumSystemDisplay source;
    const TsDbObjectId id = addDisplay(new TsFwDatumSystemDisplay);
    TsFwDatumSystemDisplay* d = nullptr;
    ASSERT_EQ(tsdbOpenObject(d, id, TsDb::kForWrite), Tsrn::eOk);
    // Axes turned by 90 degrees about z, an origin off zero and a length other than the default
    // 1.0, so values that were carried can't be confused with those of a new display.
    ASSERT_EQ(d->setSystem(TsGePoint3d(1, 2, 3), TsGeVector3d(0, 1, 0), TsGeVector3d(-1, 0, 0),
                           TsGeVector3d(0, 0, 1), 4.5),
              Tsrn::eOk);
    // A length that is not a number is refused, and the loop below also shows that the refused
    // call left the 4.5 and the axes as they were.
    EXPECT_EQ(d->setSystem(TsGePoint3d(), TsGeVector3d(), TsGeVector3d(), TsGeVector3d(), std::nan("")),
              Tsrn::eInvalidInput);
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler, TsDb::kCopyFiler}) {
        TsDbDwgFiler filer(kind, mDb.get());
        ASSERT_EQ(d->dwgOutFields(&filer), Tsrn::eOk);
        filer.seek(0);
        TsFwDatumSystemDisplay back;
        ASSERT_EQ(back.dwgInFields(&filer), Tsrn::eOk);
        // With the copy filer the display read back keeps its defaults, so all three comparisons
        // must fail there.
        const bool carried = kind != TsDb::kCopyFiler;
        EXPECT_EQ(back.axisLength() == 4.5, carried);
        EXPECT_EQ(back.origin().isEqualTo(TsGePoint3d(1, 2, 3)), carried);
        EXPECT_EQ(back.yAxis().isEqualTo(TsGeVector3d(-1, 0, 0)), carried);
    }
    TsFwDatumSystemDisplay copy;
    // A direct copy takes the system along, though the copy filer does not.
    copy.copyFrom(d);
    EXPECT_EQ(copy.axisLength(), 4.5);
    EXPECT_TRUE(copy.xAxis().isEqualTo(TsGeVector3d(0, 1, 0)));

    // A proxy-state drawing: 301 and none of the fields.
    TsDbDwgFiler file(TsDb::kFileFiler, mDb.get());
    // Written while d is still open and before the proxy state is set, so that the filer holds
    // real data which the refused read could have taken.
    d->dwgOutFields(&file);
    d->close();
    file.seek(0);
    const TsDbObjectId target = addDisplay(new TsFwDatumSystemDisplay);
    TsFwDatumSystemDisplay* t = nullptr;
    ASSERT_EQ(tsdbOpenObject(t, target, TsDb::kForWrite), Tsrn::eOk);
    TsMeDatabaseMgr::setProxyState(mDb.get(), true);
    EXPECT_EQ(t->dwgInFields(&file), Tsrn::eMakeMeProxy);
    TsMeDatabaseMgr::setProxyState(mDb.get(), false);
    // Still the default and not 4.5, so the refusal came before the fields were read.
    EXPECT_EQ(t->axisLength(), 1.0);
    t->close();
}

} // namespace
