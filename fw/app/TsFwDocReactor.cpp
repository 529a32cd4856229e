#include "TsFwDocReactor.h"
#include "TsFwAppl.h"
#include "TsFwDocInfo.h"
#include "depmgr/TsFwDepMgr.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"

#include <qit/CI_Msg.h>
#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeDatabaseMgr.h>
#include <tsme/TsMeDbAccess.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/UI_Msg.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <iterator>

namespace {

bool oneOf(const std::string& c, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return c == n; });
}

bool usable(TsMeDoc* doc)
{
    return doc && !doc->isNull() && doc->hostDatabase() && !TsMeDatabaseMgr::isProxyState(doc->hostDatabase(), true);
}

// A resource text with "%s" replaced by the value (the value is never read as a format).
std::string withName(const std::string& text, const std::string& value)
{
    const std::size_t at = text.find("%s");
    return at == std::string::npos ? text : text.substr(0, at) + value + text.substr(at + 2);
}

void showBox(unsigned textId, unsigned detailId, unsigned captionId)
{
    const std::string text = TsFwAppl::getMessage(textId) + "\n" + TsFwAppl::getMessage(detailId);
    Klvx::UI_Msg::Display(text.c_str(), TsFwAppl::getMessage(captionId).c_str());
}

std::string fileNameOnly(const char* path)
{
    const std::string p = path ? path : "";
    const std::size_t slash = p.find_last_of("/\\");
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

bool refEditNameSet()
{
    resbuf rb{};
    if (tsedGetVar("REFEDITNAME", &rb) != TSRT_NORM || rb.restype != TSRT_STR || !rb.resval.rstring)
        return false;
    const bool set = *rb.resval.rstring != '\0';
    std::free(rb.resval.rstring);
    return set;
}

} // namespace

TsFwDocReactor::VetoVerdict TsFwDocReactor::decideVeto(const VetoInput& in)
{
    VetoVerdict v;
    std::string c = in.command;
    if (c.empty() || c[0] == '#')
        return v;
    if (c[0] == '-')
        c.erase(0, 1);
    if (in.migrationLock && c == "WBLOCK") {
        v.veto = v.migrationBox = true;
        return v;
    }
    const int s = in.modelState;
    static constexpr int kLayoutRefused[] = {1, 2, 3, 4, 6, 10, 11, 12, 13, 14, 18, 21};
    if (c == "LAYOUT_CONTROL" && std::find(std::begin(kLayoutRefused), std::end(kLayoutRefused), s) != std::end(kLayoutRefused))
        v.veto = v.layoutText = true;
    bool flag = c == "DRAGENTER" && in.docXrefEdit && !in.isCurrentDoc;
    if (s == 21 && oneOf(c, {"KVIDFIN", "BLOCK", "CUTCLIP", "COPYCLIP", "CLIP", "PASTECLIP", "PASTESPEC", "PSPACE",
                             "PLOTSETUP", "PCINWIZARD", "REFEDIT", "REFSET", "REFCLOSE", "STEPIN", "STEPOUT",
                             "WBLOCK", "XREF", "XATTACH", "XBIND"}))
        flag = true;
    if ((s == 17 || in.currentXrefEdit) &&
        oneOf(c, {"BLOCK", "CUTCLIP", "COPY", "CLIP", "DDINSERT", "INSERT", "MVIEW", "MIRROR", "MODIFY", "PASTECLIP",
                  "PSPACE", "PLOTSETUP", "PCINWIZARD", "PLOT", "REFEDIT", "REFSET", "REFCLOSE", "WBLOCK", "XREF",
                  "XATTACH", "XBIND"}))
        flag = true;
    if (flag)
        v.veto = v.stateBox = true;
    else if (in.refEditName && c == "KVNEW")
        v.veto = v.refEditBox = true;
    return v;
}

void TsFwDocReactor::documentCreated(TsMeDoc* doc)
{
    if (!usable(doc))
        return;
    if (TsFwDocInfo* info = TsFwDocInfo::getDocInfo(doc))
        info->onCreate(false);
    // What the drawing's making touched is no part edit of the user's.
    if (TsFwDocInfo* current = TsFwDocInfo::getDocInfo(TsMeService::currentDoc()))
        if (TsFwHistoryMgr* history = current->getHistoryMgr())
            history->clearPartLists();
}

void TsFwDocReactor::documentToBeDestroyed(TsMeDoc* doc)
{
    if (!usable(doc))
        return;
    if (TsFwDocInfo* info = TsFwDocInfo::getDocInfo(doc))
        info->onDestroy();
}

// The drawing's bodies were deleted with their owners, and the engine keeps each deletion
// for a roll-back that can no longer come: nothing is left to restore them into.
void TsFwDocReactor::documentDestroyed(const char*)
{
    FwHistory::currentHistoryMgr().clearCurrentDelta();
}

void TsFwDocReactor::documentActivated(TsMeDoc* doc)
{
    if (!usable(doc))
        return;
    if (TsFwDocInfo* info = TsFwDocInfo::getDocInfo(doc))
        info->onActivate();
}

void TsFwDocReactor::reinitUI(TsMeDoc* doc)
{
    if (!usable(doc))
        return;
    if (TsFwDocInfo* info = TsFwDocInfo::getDocInfo(doc))
        info->onCreate(true);
}

void TsFwDocReactor::documentLockModeChanged(TsMeDoc* doc, TsAp::DocLockMode, TsAp::DocLockMode, TsAp::DocLockMode,
                                             const char* globalCmdName)
{
    if (!usable(doc) || !doc->getTsDoc()->database() || !globalCmdName || !*globalCmdName || *globalCmdName == '#')
        return;
    TsMeDbAccess access(1, 2, doc->getTsDoc());
    VetoInput in;
    in.command = globalCmdName;
    in.migrationLock = doc->hasMigrationLock();
    if (TsFwDocInfo* info = TsFwDocInfo::getDocInfo(doc)) {
        DbRef<TsFwDepMgr> dm(info->getHostDepMgr().id(), TsDb::kForRead);
        if (dm.isOpen())
            in.modelState = dm->modelStateForCommands();
    }
    in.docXrefEdit = doc->xrefEditInProgress();
    const TsMeDoc current = TsMeService::currentDoc();
    in.isCurrentDoc = current.getTsDoc() == doc->getTsDoc();
    in.currentXrefEdit = current.xrefEditInProgress();
    in.refEditName = refEditNameSet();
    const VetoVerdict v = decideVeto(in);
    if (v.migrationBox) {
        const std::string text = withName(TsFwAppl::getMessage(1412), fileNameOnly(doc->hostDatabase()->filename()));
        Klvx::UI_Msg::Display(text.c_str(), TsFwAppl::getMessage(1413).c_str());
    }
    if (v.layoutText)
        CI_Msg::message(TsFwAppl::getMessage(4851).c_str());
    if (v.stateBox)
        showBox(1406, 1407, 1405);
    if (v.refEditBox)
        showBox(1419, 1420, 1418);
    if (v.veto)
        veto();
}
