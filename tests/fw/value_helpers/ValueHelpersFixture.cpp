/*
 * Builds the surroundings in which the assistant can run without a user: two parameters, an active
 * part, the interface pointer the toolkit calls through, and empty dialog data. A test queues
 * lines, runs a dialog, then reads the printed output and the stored data. The input queue, the
 * output and the interface pointer are shared by the whole process, so the constructor resets them
 * and the destructor clears the queue, pointer and dialog data again.
 */
#include "ValueHelpersFixture.h"

#include "app/TsFwAppl.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"

#include <mfc/DialogCommon.h>
#include <qit/CI_EQAssistant.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>

#include <cstdio>

namespace {
// Each call makes a new object under the same dialog name, so a value set through one is found by
// another only because persistency is on.
DialogCommon data()
{
    DialogCommon d;
    d.setDialogName("KLVX_EQAssistant");
    d.setPersistency(true);
    return d;
}
} // namespace

ValueHelpersFixture::ValueHelpersFixture()
{
    CI_EQAssistant::m_pFormwellAPI = &api;
    clearDialogData();
    DbRef<TsFwPart> p(part, TsDb::kForRead);
    // Only the id is kept, so the part is no longer held open while the parameter is added to its
    // scope.
    const DbRef<TsFwParamScope> scope(p->paramScope().id());
    p.release();
    EXPECT_EQ(TsFwParam::make(len, "len", scope, "12"), Fw::eOk);
    DbRef<TsFwParamMgr> mgr(TsFwAppl::getParamMgr(db).id(), TsDb::kForRead);
    const DbRef<TsFwParamScope> global(mgr->globalScope().id());
    mgr.release();
    EXPECT_EQ(TsFwParam::make(g1, "g1", global, "7"), Fw::eOk);
    // A global parameter as the user makes it (the global grid lists only those).
    DbRef<TsFwParam> g(g1.id(), TsDb::kForWrite);
    g->setUserDefined(true);
    g.release();
    setActive(true);
    TsRnInput::instance().clear();
    TsRnOutput::instance().clear();
}

ValueHelpersFixture::~ValueHelpersFixture()
{
    TsRnInput::instance().clear();
    // The pointer refers to a member of this fixture and must not outlive it.
    CI_EQAssistant::m_pFormwellAPI = nullptr;
    clearDialogData();
}

void ValueHelpersFixture::setActive(bool on)
{
    DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db).id(), TsDb::kForWrite);
    ASSERT_TRUE(appl.isOpen());
    appl->setActivePart(on ? DbRef<TsFwPart>(part) : DbRef<TsFwPart>());
}

void ValueHelpersFixture::queue(const std::vector<std::string>& lines)
{
    // Clearing here limits printed() to what happened since the last queue call.
    TsRnOutput::instance().clear();
    for (const std::string& l : lines)
        EXPECT_TRUE(TsRnInput::instance().runDirective("dialog " + l)) << l;
}

std::string ValueHelpersFixture::printed() { return TsRnOutput::instance().text(); }

std::string ValueHelpersFixture::textOf(const DbRef<TsFwParam>& p)
{
    DbRef<TsFwParam> open(p.id(), TsDb::kForRead);
    return open.isOpen() ? open->valueString() : std::string("(gone)");
}

void ValueHelpersFixture::clearDialogData()
{
    DialogCommon d = data();
    for (const char* k : {"COMBO_COUNT", "SHOW_AUTO", "MORE_BTN", "PLACED"})
        d.removeData(k);
    // Twelve keys go past the ten places of the history, so the extra C_10 that a test stores is
    // removed too.
    for (int i = 0; i < 12; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "C_%d", i);
        d.removeData(key);
    }
}

void ValueHelpersFixture::setDialogData(const char* key, int value) { data().setData(key, value); }

void ValueHelpersFixture::setDialogData(const char* key, const std::string& value) { data().setData(key, value); }

bool ValueHelpersFixture::dialogData(const char* key, int& value) { return data().getData(key, value); }
