/*
 * Finds the files a drawing's model depends on and adds them to a transmittal. beginTransmittal
 * resets the report entry, and addFileDependents then runs for a file, looks up its loaded
 * database and collects the paths from the parameter manager and the table-driven parts. Each path
 * goes through addDependent, which adds the file and writes the report. The report entry is shared
 * across files, so beginTransmittal must come before the first file of each operation.
 */
#include "app/TsFwFilesTransmittalHandler.h"
#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"

#include "depmgr/TsFwDepMgr.h"
#include "params/TsFwMetaTable.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwSpreadsheet.h"
#include "part/TsFwPart.h"

#include <tsme/TsMeService.h>
#include <tsrn/TsRnTransmittal.h>
#include <tsrn/TsTransmittal.h>
#include <win/WinFile.h>

#include <vector>

namespace {

// The full path of a design table's spreadsheet, or empty.
std::string spreadsheetPath(const TsDbObjectId& table)
{
    const auto* t = TsFwMetaTable::cast(tsmePeekObject(table));
    if (t == nullptr)
        return std::string();
    // Reading the path changes nothing; the link's query is not const.
    auto* link = const_cast<TsFwSpreadsheet*>(TsFwSpreadsheet::cast(tsmePeekObject(t->spreadsheet().id())));
    std::string path;
    if (link == nullptr || link->fullPath(path) != Fw::eOk)
        return std::string();
    return path;
}

std::string heading(unsigned kind0Message, int kind, const std::string& file)
{
    // Messages come in pairs, one for each file kind: with 4608, kind 0 reads 4608 and kind 1
    // reads 4609.
    return TsFwAppl::getMessage(kind0Message + (kind == 0 ? 0 : 1)) + file + ":\r\n";
}

} // namespace

void TsFwFilesTransmittalHandler::beginTransmittal(ITransmittalOperation*) { mReportEntry = -1; }

void TsFwFilesTransmittalHandler::addFileDependents(ITransmittalFile* file, ITransmittalOperation* operation)
{
    if (file == nullptr || operation == nullptr)
        return;
    int kind = -1;
    // Only kinds 0 and 1 are looked into; heading has no text for others.
    if (file->get_fileType(&kind) != S_OK || (kind != 0 && kind != 1))
        return;
    const wchar_t* widePath = nullptr;
    if (file->get_sourcePath(&widePath) != S_OK)
        return;
    const std::string path = tsrnNarrow(widePath);
    const TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    // Null when the current document has no loaded drawing from that path; such a file gets no
    // dependents.
    TsDbDatabase* db = info != nullptr ? info->getDatabaseByOriginalPath(path.c_str()) : nullptr;
    if (db == nullptr)
        return;
    if (const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(db).id()))) {
        // Set anew for each group, so the table, the parameter file and the parts each get their
        // own heading.
        bool pending = true;
        if (!mgr->table().isNull())
            addDependent(spreadsheetPath(mgr->table().id()), operation, file, pending, heading(4608, kind, path));
        if (mgr->isParamFileAttached()) {
            std::string parameterFile;
            mgr->paramFile(parameterFile);
            pending = true;
            addDependent(parameterFile, operation, file, pending, heading(4610, kind, path));
        }
    }
    DbRef<TsFwDepMgr> depMgr(TsFwAppl::getDepMgr(db).id(), TsDb::kForWrite);
    if (!depMgr.isOpen())
        return;
    TsFwDepMgr::PartArray parts;
    depMgr->getAllParts(parts, 0, 0);
    // The manager, open for write, is let go before the parts are opened one by one.
    depMgr.release();
    // One flag for the whole loop: the heading appears once, above the first part spreadsheet
    // accepted, and not at all if there is none.
    bool pending = true;
    const std::string partsHeading = heading(4612, kind, path);
    for (int i = 0; i < parts.length(); ++i) {
        const DbRef<TsFwPart> part(parts[i].id(), TsDb::kForRead);
        const TsFwPart* p = part.isOpen() ? part.get() : nullptr;
        if (p != nullptr && p->isTableDriven())
            addDependent(spreadsheetPath(p->table().id()), operation, file, pending, partsHeading);
    }
}

void TsFwFilesTransmittalHandler::addDependent(const std::string& path, ITransmittalOperation* operation,
                                               ITransmittalFile* parent, bool& headingPending,
                                               const std::string& headingText)
{
    if (path.empty())
        return;
    const std::wstring widePath = tsrnWide(path);
    ITransmittalFile* added = nullptr;
    int status = -1;
    if (operation->addFile(widePath.c_str(), nullptr, parent, 1, &added, &status) != S_OK)
        return;
    // Both accepted answers may bring out the heading, but only status 0 also writes the path line
    // below.
    if (status != 0 && status != 1)
        return;
    // The first heading of the operation becomes the parent entry, and its id is kept. If that id
    // is 7, later headings and path lines are added under 7.
    if (mReportEntry == -1 || headingPending) {
        const std::wstring text = tsrnWide(headingText);
        if (mReportEntry == -1)
            operation->addToReport(text.c_str(), -1, &mReportEntry);
        else
            operation->addToReport(text.c_str(), mReportEntry, nullptr);
        headingPending = false;
    }
    if (status == 0) {
        const std::wstring line = tsrnWide("        " + path + "\n");
        operation->addToReport(line.c_str(), mReportEntry, nullptr);
    }
}
