/*
 * Fills a grid's rows from the engine and writes one edited expression back. InitGrid stores what
 * to list and UpdateView rebuilds the rows: scope() gives the id to list from, its protocol lists
 * the parameter ids, and the parameter protocol reads each one. No row is patched in place;
 * scriptType hands the new expression to the engine and then rereads the whole grid.
 */
#include <qit/CVarTable.h>

#include <tsdb/TsRxClass.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeXParam.h>
#include <tsme/TsMeXParamMgr.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

namespace {
const TsMeXParam* paramProtocol()
{
    return dynamic_cast<const TsMeXParam*>(TsMeXParam::desc()->queryX(TsMeXParam::desc()));
}

// The protocol the object's class answers for P; null when it opens to none.
template <class P>
const P* protocolOf(const TsDbObjectId& id)
{
    // The object is open only for this lookup. The pointer comes from its class description, so
    // callers go on using it after o is gone.
    DbRef<TsDbObject> o(id, TsDb::kForRead);
    return o.isOpen() ? dynamic_cast<const P*>(o->isA()->queryX(P::desc())) : nullptr;
}
} // namespace

void CVarTable::InitGrid(CDialog* dialog, const TsDbObjectId& part, bool global, int showAuto)
{
    (void)dialog;
    mPart = part;
    mGlobal = global;
    UpdateView(showAuto);
}

// Each failure gives a null id, which UpdateView turns into an empty grid.
TsDbObjectId CVarTable::scope() const
{
    TsDbObjectId scope;
    if (mGlobal) {
        const TsMeXParam* p = paramProtocol();
        TsDbObjectId mgr;
        if (p == nullptr || p->databaseParamMgr(mgr, TsMeService::currentDoc().workingDatabase()) != 0)
            return {};
        const auto* m = protocolOf<TsMeXParamMgr>(mgr);
        if (m == nullptr || m->globalScope(mgr, scope) != 0)
            return {};
        return scope;
    }
    const TsMeXParam* p = paramProtocol();
    TsDbObjectId mgr;
    if (mPart.isNull() || p == nullptr || p->databaseParamMgr(mgr, TsMeService::currentDoc().workingDatabase()) != 0)
        return {};
    const auto* m = protocolOf<TsMeXParamMgr>(mgr);
    if (m == nullptr || m->partScope(mPart, scope) != 0)
        return {};
    return scope;
}

void CVarTable::UpdateView(int showAuto)
{
    mShowAuto = showAuto;
    // Cleared before anything can fail, so a failed refresh leaves no rows rather than old ones.
    mRows.clear();
    const TsDbObjectId s = scope();
    const auto* sp = s.isNull() ? nullptr : protocolOf<TsMeXParamScope>(s);
    const TsMeXParam* p = paramProtocol();
    std::vector<TsDbObjectId> params;
    if (sp == nullptr || p == nullptr || sp->listParams(s, params, 0, showAuto != 0 ? 0 : 1) != 0)
        return;
    for (const TsDbObjectId& id : params) {
        Row r;
        r.param = id;
        // A parameter whose name or expression cannot be read gets no row.
        if (p->name(id, r.name) != 0 || p->valueString(id, r.expression) != 0)
            continue;
        p->getResult(id, r.value);
        mRows.push_back(r);
    }
}

bool CVarTable::scriptType(const std::string& text, std::string& why)
{
    // Splits at the first '=', so "A=B=1" gives the name "A" and the expression "B=1". Blanks
    // count as part of the name.
    const std::size_t eq = text.find('=');
    const std::string name = text.substr(0, eq);
    const Row* row = nullptr;
    // With equal names the last row wins. row points into mRows, so it must not be used once
    // UpdateEQs has refilled them.
    for (const Row& r : mRows)
        if (r.name == name)
            row = &r;
    if (eq == std::string::npos || row == nullptr) {
        why = "no parameter '" + name + "' in the grid";
        return false;
    }
    const TsMeXParam* p = paramProtocol();
    if (p == nullptr || p->setNewValue(row->param, text.substr(eq + 1).c_str()) != 0) {
        why = "the parameter refuses '" + text.substr(eq + 1) + "'";
        return false;
    }
    UpdateEQs();
    return true;
}

std::string CVarTable::scriptShow() const { return "\"" + std::to_string(mRows.size()) + " parameters\""; }

std::string CVarTable::scriptShowItems() const
{
    std::string out;
    for (const Row& r : mRows) {
        char value[128] = {};
        tsutRToS(r.value, 2, -1, value);
        out += "\n  ";
        out += r.name;
        out += " = ";
        out += r.expression;
        out += " (";
        out += value;
        out += ")";
    }
    return out;
}
