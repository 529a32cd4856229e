// The XREF command: attach, reload, unload, detach and re-path external references,
// with the editor's external-reference subcommand notifications (activity 0 when the
// subcommand starts, 2 or 3 for each item, 4 when it ends, 6 when it is abandoned).
#include "src/HostCommon.h"

#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEditorReactor.h>
#include <tsrn/TsRnHost.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnXrefs.h>

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <win/WinFile.h>

#include <sstream>

namespace HostCmd {
namespace {

TsEditor& ed() { return TsEditor::instance(); }

// Reference blocks named in a comma-separated list ("*" for all). False (after a
// failure message) when a name is not a reference of the drawing.
bool namedXrefs(TsDbDatabase* db, const std::string& names, std::vector<TsDbObjectId>& ids)
{
    // The table itself is not used: opening it only checks that the database has a readable one,
    // and it is closed before the records are walked.
    TsDbBlockTable* table = nullptr;
    if (db->getBlockTable(table, TsDb::kForRead) != Tsrn::eOk)
        return false;
    table->close();
    // Names are kept in upper case, as the typed ones are below, so matching ignores case. Ids are
    // kept rather than record pointers, so each subcommand can open the records later in the mode
    // it needs.
    std::vector<std::pair<std::string, TsDbObjectId>> xrefs;
    TsRnXrefs::forEachReferenceBlock(db, TsDb::kForRead, [&](TsDbBlockTableRecord* btr) {
        xrefs.emplace_back(winUpper(btr->getName()), btr->objectId());
    });
    std::stringstream ss(names);
    std::string name;
    // Splits at commas only: "site,grid" looks up SITE, then GRID, and adds their ids in the order
    // typed. One unknown name fails the whole list even if earlier names were found, so ids must
    // not be used after a false result.
    while (std::getline(ss, name, ',')) {
        name = winUpper(name);
        if (name == "*") {
            for (const auto& x : xrefs)
                ids.push_back(x.second);
            continue;
        }
        bool found = false;
        for (const auto& x : xrefs)
            if (x.first == name) {
                ids.push_back(x.second);
                found = true;
            }
        if (!found) {
            fail("no external reference named " + name);
            return false;
        }
    }
    // Reached with no ids when the text was empty, or when "*" was given in a drawing without
    // references.
    if (ids.empty()) {
        fail("no external reference given");
        return false;
    }
    return true;
}

// Asks for reference names and gives their blocks; false after a failure or a cancel.
bool askXrefs(TsDbDatabase* db, const char* prompt, std::vector<TsDbObjectId>& ids)
{
    char buf[512];
    // Enter alone (TSRT_NONE) ends in a failure message, while a cancel returns false with no
    // message from here. The buffer is read only after TSRT_NORM.
    const int rc = tsedGetStringB(1, prompt, buf, sizeof buf);
    if (rc == TSRT_NONE)
        fail("no external reference given");
    return rc == TSRT_NORM && namedXrefs(db, buf, ids);
}

// Both prompts are answered before the first notification, so a cancel at either one leaves the
// reactors untold and the drawing unchanged.
void attach(TsDbDatabase* db)
{
    char file[4096];
    if (tsedGetStringB(1, "Enter name of file to attach: ", file, sizeof file) != TSRT_NORM)
        return;
    TsGePoint3d at;
    if (getPoint("Specify insertion point: ", at) != TSRT_NORM)
        return;
    ed().notify([&](TsEditorReactor* r) { r->xrefSubcommandAttachItem(db, 0, file); });
    ed().notify([&](TsEditorReactor* r) { r->xrefSubcommandAttachItem(db, 2, file); });
    // TsRnXrefs::attach fills in the block id that the new reference needs, so the reference is
    // created only after it succeeds. On failure the reactors get 6 in place of 4 and nothing is
    // inserted.
    TsDbObjectId block;
    std::string error;
    if (TsRnXrefs::attach(db, file, block, &error) != Tsrn::eOk) {
        ed().notify([&](TsEditorReactor* r) { r->xrefSubcommandAttachItem(db, 6, file); });
        fail(error);
        return;
    }
    appendEntity(db, new TsDbBlockReference(at, block));
    ed().notify([&](TsEditorReactor* r) { r->xrefSubcommandAttachItem(db, 4, file); });
}

// One body serves both subcommands, which differ in prompt, reactor method, item activity and
// library call. A failing item does not stop the rest: if the second of three names fails, the
// third is still processed, but the subcommand ends with 6 and a failure.
void reloadOrUnload(TsDbDatabase* db, bool reload)
{
    std::vector<TsDbObjectId> ids;
    if (!askXrefs(db, reload ? "Enter xref name(s) to reload: " : "Enter xref name(s) to unload: ", ids))
        return;
    // The null id goes with the start and end notifications, which concern no single reference.
    const TsDbObjectId none;
    auto notify = [&](int activity, const TsDbObjectId& id) {
        ed().notify([&](TsEditorReactor* r) {
            if (reload)
                r->xrefSubcommandReloadItem(db, activity, id);
            else
                r->xrefSubcommandUnloadItem(db, activity, id);
        });
    };
    notify(0, none);
    // All items are announced before the first is processed, whereas detach and path announce each
    // item just before working on it.
    for (const auto& id : ids)
        notify(reload ? 3 : 2, id);
    std::string errors;
    for (const auto& id : ids) {
        std::string error;
        const Tsrn::ErrorStatus es = reload ? TsRnXrefs::reload(id, &error) : TsRnXrefs::unload(id);
        // Unload supplies no error text, so the status text stands in for it. Two failures are
        // joined as "first; second", with no separator before the first.
        if (es != Tsrn::eOk)
            errors += (errors.empty() ? "" : "; ") + (error.empty() ? std::string(Tsrn::errorStatusText(es)) : error);
    }
    if (!errors.empty()) {
        notify(6, none);
        fail(errors);
        return;
    }
    notify(4, none);
}

// Works from the users of a block down to the block: unload it, erase the block references that
// point at it, then erase its record. The references must go first because they are found through
// the record.
void detach(TsDbDatabase* db)
{
    std::vector<TsDbObjectId> ids;
    if (!askXrefs(db, "Enter xref name(s) to detach: ", ids))
        return;
    const TsDbObjectId none;
    ed().notify([&](TsEditorReactor* r) { r->xrefSubcommandDetachItem(db, 0, none); });
    for (const auto& id : ids) {
        ed().notify([&](TsEditorReactor* r) { r->xrefSubcommandDetachItem(db, 2, id); });
        TsRnXrefs::unload(id);
        TsDbBlockTableRecord* btr = nullptr;
        if (tsdbOpenObject(btr, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        std::vector<TsDbObjectId> refs;
        // The ids are copied out and the record closed before anything is erased, so this function
        // no longer holds it open when it opens it for write below.
        btr->getBlockReferenceIds(refs);
        btr->close();
        for (const auto& ref : refs) {
            TsDbObject* obj = nullptr;
            if (tsdbOpenObject(obj, ref, TsDb::kForWrite) == Tsrn::eOk) {
                obj->erase();
                obj->close();
            }
        }
        TsDbObject* rec = nullptr;
        if (tsdbOpenObject(rec, id, TsDb::kForWrite) == Tsrn::eOk) {
            rec->erase();
            rec->close();
        }
    }
    ed().notify([&](TsEditorReactor* r) { r->xrefSubcommandDetachItem(db, 4, none); });
}

// Gives the same new path to each named reference and reloads it from there. Reload failures are
// collected, so one bad item does not keep the others from being re-pathed.
void path(TsDbDatabase* db)
{
    std::vector<TsDbObjectId> ids;
    if (!askXrefs(db, "Edit path for which xref(s): ", ids))
        return;
    char file[4096];
    if (tsedGetStringB(1, "Enter new path: ", file, sizeof file) != TSRT_NORM)
        return;
    const TsDbObjectId none;
    ed().notify([&](TsEditorReactor* r) { r->xrefSubcommandPathItem(0, none, file); });
    std::string errors;
    for (const auto& id : ids) {
        ed().notify([&](TsEditorReactor* r) { r->xrefSubcommandPathItem(3, id, file); });
        TsDbBlockTableRecord* btr = nullptr;
        if (tsdbOpenObject(btr, id, TsDb::kForWrite) != Tsrn::eOk)
            continue;
        // The path is stored and the record closed before the reload, which receives only the id
        // and so has to find the new path in the record.
        btr->setPathName(file);
        btr->close();
        std::string error;
        if (TsRnXrefs::reload(id, &error) != Tsrn::eOk)
            errors += (errors.empty() ? "" : "; ") + error;
    }
    if (!errors.empty()) {
        ed().notify([&](TsEditorReactor* r) { r->xrefSubcommandPathItem(6, none, file); });
        fail(errors);
        return;
    }
    ed().notify([&](TsEditorReactor* r) { r->xrefSubcommandPathItem(4, none, file); });
}

void listXrefs(TsDbDatabase* db)
{
    static const char* kStatus[] = {"Not an xref", "Loaded", "Unloaded", "Unreferenced", "Not found", "Unresolved"};
    int n = 0;
    TsRnXrefs::forEachReferenceBlock(db, TsDb::kForRead, [&](TsDbBlockTableRecord* btr) {
        // The status is used as an index into kStatus, hence the range check: 2 prints "Unloaded",
        // 6 prints "?". A longer table needs the bound raised with it.
        const int s = static_cast<int>(btr->xrefStatus());
        TsRnOutput::instance().write(std::string(btr->getName()) + "  " + (s >= 0 && s <= 5 ? kStatus[s] : "?") +
                                     "  " + btr->pathName() + "\n");
        ++n;
    });
    TsRnOutput::instance().write("Total Xref(s): " + std::to_string(n) + "\n");
}

void cmdXref()
{
    TsDbDatabase* db = requireDatabase();
    if (db == nullptr)
        return;
    std::string k;
    // Enter alone gives ATTACH. The comparisons below rely on the option coming back in upper
    // case, and the last branch takes "?".
    if (!askOption("? Attach Detach Path Reload Unload", "Enter an option [?/Attach/Detach/Path/Reload/Unload] <Attach>: ",
                   "ATTACH", k))
        return;
    if (k == "ATTACH")
        attach(db);
    else if (k == "RELOAD")
        reloadOrUnload(db, true);
    else if (k == "UNLOAD")
        reloadOrUnload(db, false);
    else if (k == "DETACH")
        detach(db);
    else if (k == "PATH")
        path(db);
    else
        listXrefs(db);
}

} // namespace

void registerXrefCommands()
{
    tsedRegCmds()->addCommand(TSRN_HOST_COMMAND_GROUP, "XREF", "XREF", TsRx::kModal, cmdXref);
}

} // namespace HostCmd
