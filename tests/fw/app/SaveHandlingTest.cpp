// Saving a drawing with parts: refused while the model is being edited, the
// assembly modeller's decorator off for the save, an older format without the
// modeller's named record.
#include "PartFixture.h"

#include "app/TsFwAppl.h"
#include "app/TsFwEditorReactor.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrStateAssmNotInModelMode.h"
#include "depmgr/TsFwDepMgrStateEdited.h"
#include "depmgr/TsFwDepMgrStateStable.h"
#include "depmgr/TsFwDepMgrStateXrefEdit.h"

#include <asm/TsAsmService.h>
#include <tsdb/TsDbFileFormat.h>
#include <tsme/DbUtil.h>
#include <tsrn/TsEditorReactor.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnOutput.h>

#include <fstream>
#include <iterator>

namespace {

// Starts each test with one box part and the model in the Stable state. The tests then set a state
// with enter(), save through the host with save(), and judge the result by the file's bytes and
// the host's output.
class SaveHandling : public PartFixture {
protected:
    void SetUp() override
    {
        PartFixture::SetUp();
        boxPart("0,0,0", "10,10,10");
        // The new part waits for its update: bring the model to rest.
        DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db()).id(), TsDb::kForWrite);
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs on a
        // model that is not at rest.
        ASSERT_TRUE(mgr.isOpen());
        ASSERT_EQ(mgr->updateModel(1, 0, nullptr), Fw::eOk);
        ASSERT_EQ(mgr->modelState(), FwModelState::Stable);
    }
    // Saves through the host as SAVE does; true when the save went ahead.
    bool save(const std::string& path, int flag)
    {
        // Emptied first, so that the text read after the call comes from this save.
        TsRnOutput::instance().clear();
        // The writing is handed over as a callback. The host can thus ask its reactors first and
        // leave the file untouched when the save is refused.
        return TsEditor::instance().announceSave(db(), path.c_str(), flag,
                                                 [&] { return db()->saveAs(path.c_str()) == Tsrn::eOk; });
    }
    // Sets the model state directly through changeState(), without a real edit. A value other than
    // Edited or XrefEdit builds the Stable state, so asking for an unsupported one fails at the
    // last check.
    void enter(FwModelState::Value state)
    {
        DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db()).id(), TsDb::kForWrite);
        const DbRef__TsFwDepMgr ref(mgr.id());
        TsFwDepMgrState* s = nullptr;
        if (state == FwModelState::Edited)
            s = new TsFwDepMgrStateEdited(ref);
        else if (state == FwModelState::XrefEdit)
            s = new TsFwDepMgrStateXrefEdit(ref);
        else
            s = new TsFwDepMgrStateStable(ref);
        ASSERT_EQ(mgr->changeState(s), Fw::eOk);
        ASSERT_EQ(mgr->modelState(), state);
    }
    static std::string contents(const std::string& path)
    {
        // Binary mode keeps the bytes as they are on disk.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(SaveHandling, ASaveIsRefusedByModelStateAndFlag)
{
    // The flag lifts the refusal for Edited but not for XrefEdit, where it changes the message
    // instead: with flag 1 the text speaks of an external reference, with flag 0 it is the same as
    // for Edited.
    struct Case {
        const char* name;
        FwModelState::Value state;
        int flag;
        const char* message; // null: none, the save goes ahead
    };
    for (const Case& c : {Case{"stable", FwModelState::Stable, 0, nullptr},
                          Case{"edited", FwModelState::Edited, 0, "cannot be saved while the model is being edited"},
                          Case{"edited, flag set", FwModelState::Edited, 1, nullptr},
                          Case{"reference edit, flag set", FwModelState::XrefEdit, 1, "as an external reference"},
                          Case{"reference edit", FwModelState::XrefEdit, 0,
                               "cannot be saved while the model is being edited"}}) {
        SCOPED_TRACE(c.name);
        if (c.state != FwModelState::Stable)
            enter(c.state);
        const std::string path = file("saved.dwg");
        {
            // The temporary stream closes at the end of the statement, so the marker text is on
            // disk before the save starts. If it is still there afterwards, nothing was written.
            std::ofstream(path) << "as it was";
        }
        const bool saved = save(path, c.flag);
        const std::string said = TsRnOutput::instance().text();
        EXPECT_EQ(saved, c.message == nullptr) << said;
        if (c.message == nullptr) {
            // Compared inside EXPECT_TRUE, so that a failure does not print a whole binary
            // drawing.
            EXPECT_TRUE(contents(path) != "as it was");
        } else {
            EXPECT_TRUE(contents(path) == "as it was");
            EXPECT_NE(said.find(c.message), std::string::npos) << said;
        }
        // The reference-edit message names the drawing.
        if (c.state == FwModelState::XrefEdit && c.flag != 0)
            EXPECT_NE(said.find(db()->filename()), std::string::npos) << said;
        // Back to rest, because the next case may count on Stable without calling enter().
        enter(FwModelState::Stable);
    }
}

TEST_F(SaveHandling, TheAssemblyDecoratorIsOffForTheSaveAndBackAfter)
{
    ASSERT_TRUE(TsAsmService::registerService());
    {
        // The block closes the manager before the save, during which the reactor below opens the
        // same manager.
        DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db()).id(), TsDb::kForWrite);
        ASSERT_EQ(mgr->changeState(new TsFwDepMgrStateAssmNotInModelMode(DbRef__TsFwDepMgr(mgr.id()))), Fw::eOk);
        ASSERT_TRUE(mgr->hasAssemblyModelerNotInModelModeDecorator());
    }
    struct Watch : TsEditorReactor {
        void beginSave(TsDbDatabase* db, const char*, int) override
        {
            DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db).id(), TsDb::kForRead);
            decoratedDuringSave = mgr->hasAssemblyModelerNotInModelModeDecorator() != 0;
        }
        // Starts as true, so that the test also fails when beginSave() is not called.
        bool decoratedDuringSave = true;
    } watch;
    TsEditor::instance().addReactor(&watch);
    const std::string path = file("assembly.dwg");
    // An EXPECT, not an ASSERT: the test must go on to remove the reactor, which lives on its
    // stack.
    EXPECT_TRUE(save(path, 0));
    TsEditor::instance().removeReactor(&watch);
    // Off while the drawing was written; the save's completion put it back.
    EXPECT_FALSE(watch.decoratedDuringSave);
    // The mark that the decorator was taken off must be cleared too, not just the decorator
    // restored.
    EXPECT_FALSE(TsFwEditorReactor::assemblyDecoratorRemovedForSave());
    DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db()).id(), TsDb::kForRead);
    EXPECT_TRUE(mgr->hasAssemblyModelerNotInModelModeDecorator());
    // Closes the manager before the service goes away.
    mgr.release();
    TsAsmService::removeService();
}

TEST_F(SaveHandling, DxfOutputTellsTheReactorsFirst)
{
    struct Watch : TsEditorReactor {
        void beginDxfOut(TsDbDatabase* db) override { told = db; }
        // Stays null unless the reactor is told, so the comparison with db() covers both the call
        // and its argument.
        TsDbDatabase* told = nullptr;
    } watch;
    TsEditor::instance().addReactor(&watch);
    EXPECT_TRUE(command({"DXFOUT", file("out.dxf")}));
    TsEditor::instance().removeReactor(&watch);
    EXPECT_EQ(watch.told, db());
    EXPECT_TRUE(std::filesystem::exists(file("out.dxf")));
}

TEST_F(SaveHandling, AnOlderFormatLosesTheModellersNamedRecord)
{
    TsDbObjectId named;
    ASSERT_EQ(DbUtil::findNamedObject(db(), "FW_APPL", named), Tsrn::eOk);
    // Sends the notification alone, with no file written, to see its effect on the open database.
    TsEditor::instance().notify([&](TsEditorReactor* r) { r->downgradeSave(db()); });
    TsDbObjectId after;
    EXPECT_NE(DbUtil::findNamedObject(db(), "FW_APPL", after), Tsrn::eOk);
    TsDbObject* obj = nullptr;
    // The old id answers eWasErased: the record itself is erased, not merely taken out of the
    // dictionary.
    EXPECT_EQ(tsdbOpenObject(obj, named, TsDb::kForRead), Tsrn::eWasErased);
}

} // namespace

namespace {

// Whether the drawing file holds a named record "FW_APPL" (read into a database of its own).
bool fileHasModellerRecord(const std::string& path, TsDb::DwgFormat* format = nullptr)
{
    TsDbDatabase read(false, true);
    // GoogleTest's ASSERT macros cannot be used in a function that returns a value, so a failed
    // read is recorded and the function goes on.
    EXPECT_EQ(read.readDwgFile(path.c_str()), Tsrn::eOk) << read.lastErrorMessage();
    if (format != nullptr)
        *format = tsdbOriginalFileFormat(&read);
    TsDbObjectId named;
    return DbUtil::findNamedObject(&read, "FW_APPL", named) == Tsrn::eOk;
}

TEST_F(SaveHandling, SaveAsInTheOlderFormatWritesNoModellerRecordAndKeepsTheOpenModel)
{
    const std::string older = file("older.dwg"), current = file("current.dwg");
    // The older format is saved first, so the second file also shows that the record is written
    // again after a save without it.
    ASSERT_TRUE(command({"SAVEAS", "Format", "Older", older}));
    ASSERT_TRUE(command({"SAVEAS", "format", "", current}));
    // Starts with the value that the first check must not find, so a format left unset is noticed.
    // The second check likewise starts from kOlderFormat.
    TsDb::DwgFormat format = TsDb::kCurrentFormat;
    EXPECT_FALSE(fileHasModellerRecord(older, &format));
    EXPECT_EQ(format, TsDb::kOlderFormat);
    EXPECT_TRUE(fileHasModellerRecord(current, &format));
    EXPECT_EQ(format, TsDb::kCurrentFormat);
    // The drawing still open keeps its record and its model.
    TsDbObjectId named;
    EXPECT_EQ(DbUtil::findNamedObject(db(), "FW_APPL", named), Tsrn::eOk);
    EXPECT_TRUE(TsFwAppl::getDepMgr(db()).id().isValid());
    // An unknown format name must stop the command before a file is made.
    EXPECT_NE(TsRnCommandRunner::runWith({"SAVEAS", "Format", "Newest", file("none.dwg")}), TsRnCommandRunner::kEnded);
    EXPECT_FALSE(std::filesystem::exists(file("none.dwg")));
}

TEST_F(SaveHandling, DxfOutputLeavesOutTheModellersNamedRecords)
{
    ASSERT_TRUE(command({"DXFOUT", file("out.dxf")}));
    const std::string text = contents(file("out.dxf"));
    EXPECT_EQ(text.find("FW_APPL"), std::string::npos);
    // Left out once: the drawing itself keeps the record.
    TsDbObjectId named;
    EXPECT_EQ(DbUtil::findNamedObject(db(), "FW_APPL", named), Tsrn::eOk);
    // A second output, straight from the database, contains the record again, so the omission did
    // not stick.
    ASSERT_EQ(db()->dxfOut(file("plain.dxf").c_str()), Tsrn::eOk);
    EXPECT_NE(contents(file("plain.dxf")).find("FW_APPL"), std::string::npos);
}

} // namespace
