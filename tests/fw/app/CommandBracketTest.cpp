// The editor reactor's bracket around host commands: the depth over nested and
// broken-off commands, the kernel-file callbacks, and what the outermost end
// settles and checks.
#include "PartFixture.h"

#include "app/FwHoleNoteMove.h"
#include "app/TsFwAppl.h"
#include "app/TsFwEditorReactor.h"
#include "depmgr/TsFwDepMgr.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"

#include <asm/TsAsmService.h>
#include <tsme/TsMeWriteAccess.h>

namespace {

class CommandBracket : public PartFixture {
protected:
    TsFwEditorReactor reactor;

    void SetUp() override
    {
        PartFixture::SetUp();
        ASSERT_TRUE(TsAsmService::registerService());
    }
    void TearDown() override
    {
        while (TsFwEditorReactor::commandDepth() > 0)
            reactor.commandCancelled("");
        TsAsmService::instance()->setModelModeAnswer(1);
        TsAsmService::removeService();
        PartFixture::TearDown();
    }
    // Brings the model up to date (Stable).
    void update() const
    {
        TsMeWriteAccess access(TsFwAppl::getDepMgr(db()).id());
        auto* m = TsFwDepMgr::cast(access.object());
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->updateModel(1, 0, nullptr), Fw::eOk);
        EXPECT_EQ(m->modelState(), FwModelState::Stable);
    }
    const TsFwDepMgr* mgr() const { return TsFwDepMgr::cast(tsmePeekObject(TsFwAppl::getDepMgr(db()).id())); }
    // A box part made the active part.
    DbRef__TsFwPart activeBoxPart()
    {
        DbRef__TsFwPart part = boxPart("0,0,0", "10,10,10");
        DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForWrite);
        EXPECT_TRUE(appl.isOpen());
        appl->setActivePart(DbRef<TsFwPart>(part.id()));
        return part;
    }
};

TEST_F(CommandBracket, DepthAndKernelFileCallbacksFollowTheOutermostCommand)
{
    // Each step: event ('s' start, 'e' end, 'c' cancel, 'f' fail, 'r' reject),
    // command, then the depth and whether the callbacks are registered.
    struct Step {
        char event;
        const char* cmd;
        int depth, callbacks;
    };
    const std::vector<std::vector<Step>> runs = {
        {{'s', "ACISOUT", 1, 1}, {'e', "ACISOUT", 0, 0}},
        {{'s', "ACISIN", 1, 1}, {'f', "ACISIN", 0, 0}},
        {{'s', "KVACISOUT", 1, 1}, {'r', "KVACISOUT", 0, 0}},
        {{'s', "acisout", 1, 0}, {'e', "acisout", 0, 0}},
        {{'s', "ACISOUTX", 1, 0}, {'c', "ACISOUTX", 0, 0}},
        // Only the outermost start looks at the name.
        {{'s', "LINE", 1, 0}, {'s', "ACISIN", 2, 0}, {'e', "ACISIN", 1, 0}, {'e', "LINE", 0, 0}},
        // A nested command broken off leaves the outer one running.
        {{'s', "ACISOUT", 1, 1}, {'s', "LINE", 2, 1}, {'c', "LINE", 1, 1}, {'e', "ACISOUT", 0, 0}},
    };
    for (std::size_t run = 0; run < runs.size(); ++run) {
        for (const Step& s : runs[run]) {
            SCOPED_TRACE(std::to_string(run) + " " + s.event + " " + s.cmd);
            switch (s.event) {
            case 's':
                reactor.commandWillStart(s.cmd);
                break;
            case 'e':
                reactor.commandEnded(s.cmd);
                break;
            case 'c':
                reactor.commandCancelled(s.cmd);
                break;
            case 'f':
                reactor.commandFailed(s.cmd);
                break;
            default:
                reactor.commandRejected(s.cmd);
                break;
            }
            EXPECT_EQ(TsFwEditorReactor::commandDepth(), s.depth);
            EXPECT_EQ(TsFwEditorReactor::callbacksRegistered(), s.callbacks);
        }
    }
}

TEST_F(CommandBracket, TheOutermostEndEmptiesThePartListsAndClearsTheHoleNoteFlag)
{
    const DbRef__TsFwPart part = activeBoxPart();
    TsFwHistoryMgr& history = FwHistory::currentHistoryMgr();
    reactor.commandWillStart("MOVE");
    reactor.commandWillStart("SELECT");
    history.addUpdatedPart(part.id());
    history.addCreatedPart(part.id());
    setHoleNoteMoveInProgress(1);
    reactor.commandEnded("SELECT");
    EXPECT_EQ(history.updatedParts().size(), 1u);
    EXPECT_EQ(holeNoteMoveInProgress(), 1);
    reactor.commandEnded("MOVE");
    EXPECT_TRUE(history.updatedParts().empty());
    EXPECT_TRUE(history.createdParts().empty());
    EXPECT_EQ(holeNoteMoveInProgress(), 0);

    // A cancelled command empties the lists too.
    reactor.commandWillStart("MOVE");
    history.addUpdatedPart(part.id());
    reactor.commandCancelled("MOVE");
    EXPECT_TRUE(history.updatedParts().empty());
}

TEST_F(CommandBracket, TheOutermostEndChecksTheActivePartAndTheAssemblyMode)
{
    const DbRef__TsFwPart part = activeBoxPart();
    update();
    reactor.commandWillStart("UPDATE");
    reactor.commandEnded("UPDATE");
    ASSERT_NE(mgr(), nullptr);
    EXPECT_EQ(mgr()->hasPartInstanceInvalidDecorator(), 0);
    EXPECT_EQ(mgr()->hasAssemblyModelerNotInModelModeDecorator(), 0);

    // The assembly modeller leaves model mode, then comes back to it.
    TsAsmService::instance()->setModelModeAnswer(0);
    reactor.commandWillStart("LAYOUT");
    reactor.commandEnded("LAYOUT");
    EXPECT_NE(mgr()->hasAssemblyModelerNotInModelModeDecorator(), 0);
    TsAsmService::instance()->setModelModeAnswer(1);
    reactor.commandWillStart("MODEL");
    reactor.commandEnded("MODEL");
    EXPECT_EQ(mgr()->hasAssemblyModelerNotInModelModeDecorator(), 0);

    // A cancelled command checks nothing, nor does an undo or a redo (a change
    // would cut the redo chain); a command that ends does.
    {
        DbRef<TsDbEntity> e(part.id(), TsDb::kForWrite);
        ASSERT_TRUE(e.isOpen());
        e->setVisibility(TsDb::kInvisible);
    }
    reactor.commandWillStart("HIDE");
    reactor.commandCancelled("HIDE");
    EXPECT_EQ(mgr()->hasPartInstanceInvalidDecorator(), 0);
    for (const char* cmd : {"U", "UNDO", "REDO"}) {
        reactor.commandWillStart(cmd);
        reactor.commandEnded(cmd);
        EXPECT_EQ(mgr()->hasPartInstanceInvalidDecorator(), 0) << cmd;
    }
    reactor.commandWillStart("HIDE");
    reactor.commandEnded("HIDE");
    EXPECT_NE(mgr()->hasPartInstanceInvalidDecorator(), 0);
}

} // namespace
