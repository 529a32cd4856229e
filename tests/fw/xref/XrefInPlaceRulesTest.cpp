// What may refuse an in-place edit of a part of a reference (the engine's
// editor reactor, the file lock, a reference edit of the host), what starting
// one puts into the edit's working set, and how activating another part closes
// the edit of the active one.
#include "XrefFixture.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgrStateSketchEdited.h"
#include "depmgr/TsFwDepMgrStateStable.h"
#include "depmgr/TsFwDepMgrStateUpdateOnly.h"
#include "part/TsFwXInPlaceEdit.h"

#include <tsme/TsMeDatabase.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeQueues.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeXInPlaceEdit.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsApLongTransactionManager.h>
#include <tsrn/TsRnInput.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using XrefInPlace = XrefFixture;

// A reference's file changed behind the drawing read from it, and put back
// byte for byte with its time.
std::string gSavedBytes;
std::filesystem::file_time_type gSavedTime;
void changeFile(const std::string& path, bool grow)
{
    std::ifstream in(path, std::ios::binary);
    gSavedBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    gSavedTime = std::filesystem::last_write_time(path);
    if (grow)
        std::ofstream(path, std::ios::binary | std::ios::app) << 'x';
    std::filesystem::last_write_time(path, gSavedTime + std::chrono::seconds(10));
}
void restoreFile(const std::string& path)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << gSavedBytes;
    std::filesystem::last_write_time(path, gSavedTime);
}

TsMeXInPlaceEdit* protocol() { return TsMeXInPlaceEdit::cast(TsFwPart::desc()->queryX(TsMeXInPlaceEdit::desc())); }

TsDbObjectId activeOf(TsDbDatabase* d)
{
    return DbRef<TsFwAppl>(TsFwAppl::getAppl(d).id(), TsDb::kForRead)->activePartInst().part().id();
}

// Each refusal answers its status and leaves no edit behind; with the cause
// gone the same path is editable.
TEST_F(XrefInPlace, EachRefusalAnswersItsStatusAndStartsNothing)
{
    saveReference("a.dwg");
    const TsDbObjectId block = attach("a.dwg");
    const TsDbObjectId part = referencedPart(block);
    TsDbDatabase* xdb = part.database();
    settle();
    TsMeXInPlaceEdit* edit = protocol();
    ASSERT_NE(edit, nullptr);
    struct Row {
        const char* cause;
        std::function<void()> on, off;
        TsMe::Status expected;
    };
    int veto = 0;
    const std::vector<Row> rows = {
        {"editor reactor refuses",
         [&] {
             veto = TsMeInternalEditorReactor::addInPlaceEditVeto(
                 [xdb](TsDbDatabase* d, const TsDbObjectIdArray&) { return d == xdb; });
         },
         [&] { TsMeInternalEditorReactor::removeInPlaceEditVeto(veto); }, TsMe::eReadOnly},
        {"lock held", [&] { ASSERT_TRUE(TsMeDatabase::lock(xdb)); }, [&] { TsMeDatabase::unlock(xdb); },
         TsMe::eLockNotAvailable},
        {"file written since it was read", [&] { changeFile(xdb->filename(), true); },
         [&] { restoreFile(xdb->filename()); }, TsMe::eNotConsistent},
        {"file touched since it was read", [&] { changeFile(xdb->filename(), false); },
         [&] { restoreFile(xdb->filename()); }, TsMe::eNotConsistent},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cause);
        row.on();
        TsDbObjectIdArray path{part};
        EXPECT_EQ(edit->isEditable(path, false), row.expected);
        EXPECT_EQ(edit->startEdit(path, false), row.expected);
        EXPECT_EQ(TsMeService::currentDoc().getActiveXref(), nullptr);
        row.off();
        EXPECT_EQ(edit->isEditable(path, false), TsMe::eOk);
    }
    // A reference edit of the host (a long transaction) refuses the start only.
    TsApDocument* doc = TsApDocManager::instance().curDocument();
    ASSERT_EQ(TsApLongTransactionManager::instance().beginReferenceEdit(doc, block, "a"), Tsrn::eOk);
    TsDbObjectIdArray path{part};
    EXPECT_EQ(edit->isEditable(path, false), TsMe::eOk);
    EXPECT_EQ(edit->startEdit(path, false), TsMe::eAlreadyEditing);
    EXPECT_EQ(TsMeService::currentDoc().getActiveXref(), nullptr);
    TsApLongTransactionManager::instance().endReferenceEdit(doc);
}

// A second document that has the reference's file open holds its lock.
TEST_F(XrefInPlace, AnotherDocumentOfTheFileHoldsItsLock)
{
    saveReference("a.dwg");
    const TsDbObjectId part = referencedPart(attach("a.dwg"));
    TsDbDatabase* xdb = part.database();
    EXPECT_TRUE(TsMeDatabase::isLockAvailable(xdb));
    TsApDocument* host = TsApDocManager::instance().curDocument();
    ASSERT_TRUE(command({"OPEN", file("a.dwg")}));
    EXPECT_FALSE(TsMeDatabase::isLockAvailable(xdb));
    ASSERT_TRUE(command({"CLOSE"}));
    TsApDocManager::instance().activateDocument(host);
    EXPECT_TRUE(TsMeDatabase::isLockAvailable(xdb));
}

// The reference edit's working set takes ids once each, only while an edit
// runs, and is forgotten at its end.
TEST_F(XrefInPlace, TheWorkingSetLivesWithTheReferenceEdit)
{
    saveReference("a.dwg");
    const TsDbObjectId part = referencedPart(attach("a.dwg"));
    settle();
    EXPECT_EQ(TsMeDatabase::addToWorkingSet({part}), TsMe::eFail);
    TsDbObjectIdArray path{part};
    ASSERT_EQ(protocol()->startEdit(path, false), TsMe::eOk);
    EXPECT_EQ(activeOf(part.database()), part);
    EXPECT_EQ(TsMeDatabase::addToWorkingSet({part, part, TsDbObjectId()}), TsMe::eOk);
    EXPECT_EQ(TsMeDatabase::workingSet(), TsDbObjectIdArray{part});
    ASSERT_EQ(protocol()->endEdit(path, false), TsMe::eOk);
    EXPECT_TRUE(TsMeDatabase::workingSet().empty());
}

// Activating another part of a reference while the active one is edited in
// place is refused: ending that edit would drop the reference's changes.
TEST_F(XrefInPlace, AnotherPartOfTheEditedReferenceWaitsForTheEditsEnd)
{
    ASSERT_FALSE(boxPart("5,5,5", "6,6,6").isNull());
    saveReference("a.dwg");
    const TsDbObjectId block = attach("a.dwg");
    const TsDbObjectId first = referencedPart(block);
    TsDbDatabase* xdb = first.database();
    TsDbObjectId second;
    for (const TsDbObjectId& id : xdb->objectIds())
        if (id != first && TsFwPart::cast(tsmePeekObject(id)) != nullptr)
            second = id;
    ASSERT_FALSE(second.isNull());
    settle();
    TsDbObjectIdArray path{first};
    ASSERT_EQ(protocol()->startEdit(path, false), TsMe::eOk);
    TsMeDatabase::dirty(xdb);
    {
        DbRef<TsFwAppl> appl(TsFwAppl::getAppl(xdb).id(), TsDb::kForWrite);
        appl->setActivePart(DbRef<TsFwPart>(second));
    }
    EXPECT_EQ(activeOf(xdb), first);
    EXPECT_EQ(TsMeService::currentDoc().getActiveXref(), xdb);
    EXPECT_TRUE(xdb->isDbModified());
    ASSERT_EQ(protocol()->endEdit(path, false), TsMe::eOk);
}

// Starting the edit of a part while a sketch of another part is edited leaves
// that edit for an update; an edit of the part's own sketch stays.
TEST_F(XrefInPlace, StartingLeavesTheSketchEditOfAnotherPart)
{
    const DbRef__TsFwPart p1 = boxPart("0,0,0", "1,1,1");
    const DbRef__TsFwPart p2 = boxPart("3,3,3", "4,4,4");
    const TsDbObjectId sketch = addFeature(p1, "sketch").id();
    settle();
    struct Row {
        const char* started;
        TsDbObjectId part;
        int stateAfter;
    };
    for (const Row& row : {Row{"other part", p2.id(), FwModelState::UpdateOnly},
                           Row{"the sketch's part", p1.id(), FwModelState::SketchEdited}}) {
        SCOPED_TRACE(row.started);
        {
            DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForWrite);
            appl->clearActivePart();
        }
        // The sketch edit is put in place of the whole state chain.
        withMgr([&](TsFwDepMgr* m) {
            for (TsFwDepMgrState* st = m->currentState(); st != nullptr;) {
                TsFwDepMgrState* inner = st->nextState();
                delete st;
                st = inner;
            }
            auto* edited = new TsFwDepMgrStateSketchEdited(DbRef__TsFwDepMgr(m->objectId()));
            edited->setOldLayoutFields(sketch, false, TsGePoint3d(), TsGeVector3d(1, 0, 0), TsGeVector3d(0, 1, 0));
            m->setCurrentState(edited);
        });
        TsDbObjectIdArray path{row.part};
        ASSERT_EQ(protocol()->startEdit(path, false), TsMe::eOk);
        EXPECT_EQ(activeOf(db()), row.part);
        withMgr([&](TsFwDepMgr* m) { EXPECT_EQ(m->modelState(), row.stateAfter); });
    }
}

// A path that no longer leads to the part is picked again when the check is
// interactive: the picked part's path replaces it; a pick of no part refuses.
TEST_F(XrefInPlace, AnInvalidPathIsPickedAgainWhenInteractive)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    const DbRef__TsFwPart other = boxPart("3,3,3", "4,4,4");
    struct Row {
        bool interactive;
        std::string answer;
        TsMe::Status expected;
        TsDbObjectIdArray pathAfter;
    };
    // The other part stands where a block reference should.
    const TsDbObjectIdArray stale{part.id(), other.id()};
    const std::vector<Row> rows = {
        {false, "", TsMe::eWrongObject, stale},
        {true, part.id().handle().toString(), TsMe::eOk, {part.id()}},
        {true, db()->modelSpaceId().handle().toString(), TsMe::eWrongObject, stale},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        if (row.interactive)
            TsRnInput::instance().push(row.answer);
        TsDbObjectIdArray path = stale;
        EXPECT_EQ(protocol()->isEditable(path, row.interactive), row.expected);
        EXPECT_EQ(path, row.pathAfter);
    }
}

} // namespace
