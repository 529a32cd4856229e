/*
 * Keeps an ordered list of parameter ids whose positions match the value positions of a
 * TsFwParamVersion. The populateVariables overloads fill the list from the scope or from given
 * names, and activate walks it against a version's values: check, store, compute, and restore on
 * failure. Cell text passes through validateValue and setSpreadsheetFormula, which convert the
 * decimal point between the locale's form and the "." used in expressions. Filing writes the list
 * and the scope; reading also takes an older layout, whose table waits in mOldTable until it is
 * released.
 */
#include "params/TsFwParamTable.h"
#include "params/KvVarsCommand.h"
#include "params/ParamStatus.h"
#include "params/TsFwMetaTable.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamScope.h"
#include "params/TsFwParamVersion.h"
#include "params/TsFwSpreadsheet.h"
#include "params/TsFwTableConflict.h"

#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwDepMgr.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeDatabaseMgr.h>
#include <tsme/MeUtil.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeWriteAccess.h>

#include <algorithm>
#include <clocale>
#include <cstdio>

FW_DEFINE_DATABASE(TsFwParamTable, TsFwTableSection, "FWPARAMTABLE")

namespace {

constexpr std::int32_t kMaxParams = 1 << 16;
const TsFwVersion kTablesAsObjects(3, 0, 0, 0);
const TsFwVersion kUpdateTimeKept(2, 0, 0, 27);

// The decimal point of amounts in the current locale, when it is not ".".
char localeSeparator()
{
    const std::lconv* lc = std::localeconv();
    // The monetary decimal point is an empty string in the "C" locale, so that case has to fall
    // back to "." as well.
    if (lc == nullptr || lc->mon_decimal_point == nullptr || lc->mon_decimal_point[0] == '\0')
        return '.';
    return lc->mon_decimal_point[0];
}

// Callers test the result for null, since a stored id need not lead to a parameter.
const TsFwParam* peekParam(const TsDbObjectId& id) { return TsFwParam::cast(tsmePeekObject(id)); }

} // namespace

TsFwParamTable::TsFwParamTable(const DbRef<TsFwMetaTable>& table, const DbRef<TsFwParamScope>& scope,
                               std::string sheetName, std::string startingCell)
    : TsFwTableSection(table, std::move(sheetName), std::move(startingCell)), mScope(scope)
{
}

TsFwParamTable::~TsFwParamTable() = default;

Fw::Status TsFwParamTable::create(const TblDrvSetupData& setup, const DbRef<TsFwParamScope>& scope,
                                  const DbRef<TsFwMetaTable>& table, DbRef<TsFwParamTable>& section)
{
    // The section starts with an empty table reference even when a table is given; it is attached
    // further down, once it has an object id and has been closed.
    auto* s = new TsFwParamTable(DbRef<TsFwMetaTable>(), scope, setup.paramSheetName, setup.paramStartingCell);
    if (s->addToDatabase(1, nullptr) == nullptr) {
        delete s;
        return FwParamStatus::eNoMemory;
    }
    section = DbRef<TsFwParamTable>(s->objectId());
    s->close();
    // Without a table the section simply stays in the database on its own, and the caller gets it
    // through the section argument.
    if (!table.isNull()) {
        TsMeWriteAccess access(table.id());
        if (auto* t = TsFwMetaTable::cast(access.object()))
            t->setMasterSection(DbRef<TsFwTableSection>(section.id()), 0);
    }
    return Fw::eOk;
}

std::string TsFwParamTable::name() const { return messageOrDefault("parameter table", 222, 20); }

int TsFwParamTable::isTableDriven(const std::string& name) const
{
    for (const TsDbObjectId& id : mParams)
        if (const TsFwParam* p = peekParam(id); p != nullptr && p->name() == name)
            return 1;
    return 0;
}

void TsFwParamTable::resetData(int keepVariables)
{
    TsFwTableSection::resetData(keepVariables);
    // A nonzero keepVariables drops only what the base class resets, so the driven parameters and
    // their order survive.
    if (keepVariables == 0)
        mParams.clear();
}

Fw::Status TsFwParamTable::validateName(const std::string& name) { return TsFwParam::validateName(name); }

Fw::Status TsFwParamTable::validateValue(std::string& value)
{
    // The text is changed in place, so the caller gets back the form that was evaluated: with a
    // "," locale, "2,5" becomes "2.5". The number itself is discarded; only the status counts.
    const char sep = localeSeparator();
    if (sep != '.')
        std::replace(value.begin(), value.end(), sep, '.');
    double result = 0.0;
    return TsFwParam::evaluate(result, value, mScope);
}

Fw::Status TsFwParamTable::populateVariables()
{
    const auto* scope = TsFwParamScope::cast(tsmePeekObject(mScope.id()));
    if (scope == nullptr)
        return Fw::eGenericError;
    std::vector<TsDbObjectId> list;
    if (scope->listParams(list, 0, 0) != 0)
        return Fw::eGenericError;
    // The scope has been found and listed by now, so a failure there leaves the old list alone.
    // The backup has to precede the clear, while the old contents are still present.
    assertWriteEnabled();
    backup();
    mParams.clear();
    for (const TsDbObjectId& id : list)
        if (const TsFwParam* p = peekParam(id); p != nullptr && p->isUserDefined())
            mParams.push_back(id);
    return Fw::eOk;
}

Fw::Status TsFwParamTable::populateVariables(const std::vector<std::string>& names)
{
    const auto* scope = TsFwParamScope::cast(tsmePeekObject(mScope.id()));
    if (scope == nullptr)
        return Fw::eGenericError;
    const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(database()).id()));
    // Decides which command creates a missing parameter; without a parameter manager the scope is
    // treated as a part's.
    const bool global = mgr != nullptr && mgr->isGlobalScope(mScope);
    assertWriteEnabled();
    backup();
    mParams.clear();
    KvVarsCommand cmd;
    for (const std::string& n : names) {
        DbRef<TsFwParam> p = scope->lookup(n);
        if (p.isNull()) {
            // A name the model lacks becomes a parameter the table then drives.
            const Fw::Status st = global ? cmd.createNewGlobalVariable(n, "1.0", "")
                                         : cmd.createNewPartVariable(n, "1.0", "");
            if (st != Fw::eOk)
                return st;
            // The command reports only a status, so the new parameter is found by looking its name
            // up again.
            p = scope->lookup(n);
            if (p.isNull())
                return Fw::eGenericError;
        }
        // The list follows the order of the names, and a name given twice is entered twice, which
        // keeps positions in step with the names.
        mParams.push_back(p.id());
    }
    return Fw::eOk;
}

Fw::Status TsFwParamTable::getVariables(std::vector<std::string>& values) const
{
    // Values are appended in list order after whatever the caller's vector already holds.
    for (const TsDbObjectId& id : mParams)
        if (const TsFwParam* p = peekParam(id))
            values.push_back(p->valueString());
    return Fw::eOk;
}

Fw::Status TsFwParamTable::getVariableNames(std::vector<std::string>& names) const
{
    for (const TsDbObjectId& id : mParams)
        if (const TsFwParam* p = peekParam(id))
            names.push_back(p->name());
    return Fw::eOk;
}

Fw::Status TsFwParamTable::setSpreadsheetFormula(int row, int column, const std::string& text)
{
    TsFwSpreadsheet* link = spreadsheet();
    if (link == nullptr)
        return static_cast<Fw::Status>(5095);
    std::string written = text;
    // The reverse of validateValue: with a "," locale, "2.5" is written to the sheet as "2,5". The
    // caller's text stays unchanged because a copy is converted.
    if (const char sep = localeSeparator(); sep != '.')
        std::replace(written.begin(), written.end(), '.', sep);
    return link->setFormula(row, column, written);
}

Fw::Status TsFwParamTable::activate(const TsDbObjectId& version, int apply)
{
    const Fw::Status base = TsFwTableSection::activate(version, apply);
    // With apply at 0 only the base class's activation takes place and no parameter is touched;
    // the same holds when the section drives nothing.
    if (apply == 0 || base != Fw::eOk || mParams.empty())
        return base;
    const auto* v = TsFwParamVersion::cast(tsmePeekObject(version));
    if (v == nullptr)
        return Fw::eOk;
    // Every value is checked before any parameter changes: a version that fails
    // leaves the driven parameters as they were.
    char buf[1024];
    // Value d belongs to parameter d, so the list order must match the version's. Expressions are
    // evaluated while the scope still has its present values, so one can pass here and yet fail in
    // the compute pass after other parameters have changed.
    for (std::size_t d = 0; d < mParams.size(); ++d) {
        const TsFwParam* p = peekParam(mParams[d]);
        double result = 0.0;
        const Fw::Status st = p != nullptr ? TsFwParam::evaluate(result, v->value(d), mScope) : Fw::eGenericError;
        if (st == Fw::eOk)
            continue;
        if (!table().isNull()) {
            std::snprintf(buf, sizeof buf,
                          messageOrDefault("The value of %s in version %s does not evaluate.", 222, 8),
                          p != nullptr ? p->name().c_str() : "?", v->name().c_str());
            auto* c = new TsFwInvalidEquation(table(), st, buf, startingCell());
            c->setCell(startRow(), startColumn());
            postConflict(c);
        }
        return st;
    }
    // The order of computation: the affected parameters, each after its inputs.
    const auto* first = peekParam(mParams.front());
    // The first driven parameter supplies the dependency manager for the whole list. Without one,
    // order stays empty and the new values are stored but not computed here.
    const auto* graph = first != nullptr ? TsFwDepMgr::cast(tsmePeekObject(first->depMgrId())) : nullptr;
    std::vector<TsDbObjectId> order;
    if (graph != nullptr) {
        TsMeDGrNodeTsMeDbRefArray seeds, affected;
        for (const TsDbObjectId& id : mParams)
            seeds.append(DbRef<TsMeDGrNode>(id));
        // The search starts from all driven parameters and also reaches dependants outside the
        // table: with a driven and b = a * 2, b is computed after a. Affected nodes that are not
        // parameters are left out.
        graph->findAffectedNodes(seeds, &affected, &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bExcludeEdgeNodes);
        for (int i = 0; i < affected.length(); ++i)
            if (peekParam(affected[i].id()) != nullptr)
                order.push_back(affected[i].id());
    }
    // Must be taken before the first setNewValue, since restore has no other source for the old
    // expressions.
    std::vector<std::pair<TsDbObjectId, std::string>> before;
    for (const TsDbObjectId& id : mParams)
        if (const TsFwParam* p = peekParam(id))
            before.emplace_back(id, p->valueString());
    // Puts back every old expression first and computes afterwards, so that no parameter is
    // computed from an input that still has the failed version's expression. Statuses are ignored
    // here, and the caller returns the original failure.
    auto restore = [&]() {
        for (const auto& [id, text] : before) {
            TsMeWriteAccess access(id);
            if (auto* p = TsFwParam::cast(access.object()))
                p->setNewValue(text, 1);
        }
        for (const TsDbObjectId& id : order) {
            TsMeWriteAccess access(id);
            if (auto* p = TsFwParam::cast(access.object()))
                p->compute(TsFwComputeAsNormalContext::defaultContext());
        }
    };
    // All expressions are stored before anything is computed, because a parameter may depend on
    // another one the same version changes.
    for (std::size_t d = 0; d < mParams.size(); ++d) {
        TsMeWriteAccess access(mParams[d]);
        auto* p = TsFwParam::cast(access.object());
        const Fw::Status st = p != nullptr ? p->setNewValue(v->value(d), 1) : Fw::eGenericError;
        if (st != Fw::eOk) {
            restore();
            return st;
        }
    }
    for (const TsDbObjectId& id : order) {
        TsMeWriteAccess access(id);
        auto* p = TsFwParam::cast(access.object());
        const Fw::Status st = p != nullptr ? p->compute(TsFwComputeAsNormalContext::defaultContext()) : Fw::eOk;
        if (st != Fw::eOk) {
            std::snprintf(buf, sizeof buf, messageOrDefault("Version %s cannot be computed (%d).", 222, 9),
                          v->name().c_str(), static_cast<int>(st));
            restore();
            postError(buf, st);
            return st;
        }
    }
    return Fw::eOk;
}

Tsrn::ErrorStatus TsFwParamTable::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwTableSection::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeInt32(static_cast<std::int32_t>(mParams.size()));
    for (const TsDbObjectId& id : mParams)
        filer->writeSoftPointerId(id);
    mScope.dwgOutFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwParamTable::dwgInFields(TsDbDwgFiler* filer)
{
    // A drawing the engine holds in proxy state keeps the section as a proxy.
    if (filer->filerType() == TsDb::kFileFiler &&
        TsMeDatabaseMgr::isProxyState(database() ? database() : filer->database())) {
        filer->setFilerStatus(Tsrn::eMakeMeProxy);
        return Tsrn::eMakeMeProxy;
    }
    if (filer->filerType() == TsDb::kFileFiler) {
        const TsFwVersion v = TsFwAppl::getDatabaseVersion(database() ? database() : filer->database());
        if (v < kTablesAsObjects)
            return readOlderLayout(filer, v >= kUpdateTimeKept);
    }
    const Tsrn::ErrorStatus es = TsFwTableSection::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    return readParamsAndScope(filer);
}

// The driven parameters (a damaged count refused) and the scope.
Tsrn::ErrorStatus TsFwParamTable::readParamsAndScope(TsDbDwgFiler* filer)
{
    std::int32_t n = 0;
    // The count is checked before any id is read: 0 to 65536 is accepted, 65537 or a negative
    // number is refused.
    if (filer->readInt32(&n) != Tsrn::eOk || n < 0 || n > kMaxParams) {
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return Tsrn::eInvalidInput;
    }
    mParams.clear();
    for (std::int32_t i = 0; i < n; ++i) {
        TsDbSoftPointerId id;
        filer->readSoftPointerId(&id);
        mParams.push_back(id);
    }
    mScope.dwgInFields(filer);
    return filer->filerStatus();
}

// Before tables were objects of their own the part's table was this section: it
// kept the link, the active version's name and the file's time itself.
Tsrn::ErrorStatus TsFwParamTable::readOlderLayout(TsDbDwgFiler* filer, bool withTime)
{
    // The base section's reader is bypassed because this layout keeps the sheet name and starting
    // cell among the table's own fields. The reads below must keep their exact order.
    const Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (const Tsrn::ErrorStatus st = readParamsAndScope(filer); st != Tsrn::eOk)
        return st;
    std::string active, sheet, cell;
    MeUtil::readTsMeString(filer, active);
    DbRef<TsFwSpreadsheet> link;
    link.dwgInFields(filer);
    MeUtil::readTsMeString(filer, sheet);
    bool across = true;
    filer->readBool(&across);
    MeUtil::readTsMeString(filer, cell);
    std::uint32_t time = 0;
    if (withTime)
        filer->readUInt32(&time);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    restoreLayout(std::move(sheet), std::move(cell));
    // Clears a table left from an earlier read; a new one is made only when the record has a
    // spreadsheet link.
    mOldTable.reset();
    if (!link.isNull()) {
        mOldTable = std::make_unique<TsFwMetaTable>(link, 0, across ? 1 : 0);
        mOldTable->mActiveVersionName = active;
        // The cast comes before the multiplication so that the product is 64-bit: a stored 5
        // becomes 5000000000, already too large for 32 bits.
        mOldTable->mLastUpdate = static_cast<std::int64_t>(time) * 1000000000;
    }
    return Tsrn::eOk;
}
