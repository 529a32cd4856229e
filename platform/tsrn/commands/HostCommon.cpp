/*
 * Shared steps of the host's commands: getting the current drawing, asking the user for input and
 * adding entities to model space. Errors met here go through fail, which both prints the message
 * and hands it to the command runner. The prompt helpers instead report how the input ended, by
 * return code or flags, and leave the reaction to the command.
 */
#include "src/HostCommon.h"

#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnSysVars.h>

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbEntity.h>
#include <win/WinFile.h>

#include <cctype>

namespace HostCmd {


void fail(const std::string& message)
{
    TsRnOutput::instance().write("*** " + message + "\n");
    TsRnCommandRunner::fail(message);
}

TsDbDatabase* requireDatabase()
{
    TsDbDatabase* db = tsrnCurrentDatabase();
    if (db == nullptr)
        fail("no drawing is open");
    return db;
}

TsApDocument* requireDocument()
{
    TsApDocument* doc = TsApDocManager::instance().curDocument();
    if (doc == nullptr)
        fail("no drawing is open");
    return doc;
}

// Takes over the entity: it is deleted on failure and closed on success, so the caller must not
// use the pointer afterwards. Whatever is needed from it has to be read before the call. A null id
// means failure, already reported through fail.
TsDbObjectId appendEntity(TsDbDatabase* db, TsDbEntity* entity)
{
    TsDbObjectId id;
    TsDbBlockTableRecord* ms = nullptr;
    if (tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite) != Tsrn::eOk) {
        delete entity;
        fail("cannot open model space");
        return id;
    }
    const Tsrn::ErrorStatus es = ms->appendTsDbEntity(id, entity);
    ms->close();
    if (es != Tsrn::eOk) {
        delete entity;
        fail(std::string("cannot add the entity: ") + Tsrn::errorStatusText(es));
        return TsDbObjectId();
    }
    entity->close();
    tsrnSetLastEntity(id);
    return id;
}

// False covers a cancel, a failed selection and an empty one; only the cancelled flag, which may
// be null, tells the first apart.
bool selectObjects(std::vector<TsDbObjectId>& ids, bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    tds_name ss;
    const int rc = tsedSSGet(nullptr, nullptr, nullptr, nullptr, ss);
    if (rc == TSRT_CANCEL) {
        if (cancelled)
            *cancelled = true;
        return false;
    }
    if (rc != TSRT_NORM) {
        if (TsRnCommandRunner::depth() > 0 && rc == TSRT_ERROR)
            TsRnOutput::instance().write("Nothing selected.\n");
        return false;
    }
    // The ids are taken out before the selection set is freed, as ss cannot be used after that.
    ids = tsrnSelectionIds(ss);
    tsedSSFree(ss);
    return !ids.empty();
}

int getPoint(const char* prompt, TsGePoint3d& p, const TsGePoint3d* base)
{
    double in[3], out[3];
    if (base) {
        in[0] = base->x;
        in[1] = base->y;
        in[2] = base->z;
    }
    const int rc = tsedGetPoint(base ? in : nullptr, prompt, out);
    // On any other code p keeps its old value, and the caller gets the code to act on, such as
    // TSRT_KWORD.
    if (rc == TSRT_NORM)
        p.set(out[0], out[1], out[2]);
    return rc;
}

// A false answer means "no" only when both flags are false. Both pointers are written without a
// check, so neither may be null.
bool askYesNo(const char* prompt, bool defaultYes, bool* cancelled, bool* failed)
{
    *cancelled = *failed = false;
    tsedInitGet(0, "Yes No");
    char kw[512];
    const int rc = tsedGetKword(prompt, kw);
    if (rc == TSRT_CANCEL) {
        *cancelled = true;
        return false;
    }
    if (rc == TSRT_ERROR) {
        *failed = true;
        return false;
    }
    if (rc == TSRT_NONE)
        return defaultYes;
    return winUpper(kw) == "YES";
}

// One list shared by all callers for the life of the program; the reference lets them change it in
// place.
std::vector<TsDbObjectId>& lastErased()
{
    static std::vector<TsDbObjectId> ids;
    return ids;
}

bool askOption(const char* keywords, const char* prompt, const char* defaultOption, std::string& option)
{
    tsedInitGet(0, keywords);
    char kw[512];
    const int rc = tsedGetKword(prompt, kw);
    if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
        return false;
    // Enter gives defaultOption exactly as passed, while typed keywords go through winUpper, so a
    // default should be spelled in the form the caller compares with.
    option = rc == TSRT_NONE ? defaultOption : winUpper(kw);
    return true;
}

} // namespace HostCmd
