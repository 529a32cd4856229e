/*
 * Opens the drawing that an object belongs to as its own document, or switches to the document
 * that already holds it. openToEdit first runs isEditable, which refuses in single-document mode
 * and otherwise answers as getFilename does, then fetches the name and looks for it among the open
 * documents.
 */
#include "TsFwXOpenToEdit.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbObject.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsRnSysVars.h>

#include <filesystem>
#include <string>

FW_DEFINE_RUNTIME(TsFwXOpenToEdit, TsMeXOpenToEdit)

namespace {

// The open document whose drawing was read from the file, or null.
TsApDocument* documentOf(const std::string& file)
{
    std::error_code ec;
    for (TsApDocument* doc : TsApDocManager::instance().documents()) {
        const char* name = doc != nullptr && doc->database() != nullptr ? doc->database()->filename() : nullptr;
        // This overload returns false instead of throwing when a path cannot be examined, so the
        // search just goes on. Comparing files rather than strings also matches two spellings of
        // one path.
        if (name != nullptr && *name != '\0' && std::filesystem::equivalent(name, file, ec))
            return doc;
    }
    return nullptr;
}

} // namespace

TsMe::Status TsFwXOpenToEdit::isEditable(const TsDbObjectId& id)
{
    resbuf rb{};
    if (tsedGetVar("SDI", &rb) == TSRT_NORM && rb.restype == TSRT_SHORT && rb.resval.rint != 0)
        return TsMe::eSingleDocument;
    const char* file = nullptr;
    return getFilename(id, file);
}

TsMe::Status TsFwXOpenToEdit::openToEdit(const TsDbObjectId& id)
{
    if (const TsMe::Status st = isEditable(id); st != TsMe::eOk)
        return st;
    const char* file = nullptr;
    if (const TsMe::Status st = getFilename(id, file); st != TsMe::eOk)
        return st;
    // getFilename hands out the database's own pointer, so the name is copied before any document
    // is activated or opened.
    const std::string name(file);
    if (TsApDocument* open = documentOf(name))
        return TsApDocManager::instance().activateDocument(open, false) == Tsrn::eOk ? TsMe::eOk : TsMe::eFail;
    return TsApDocManager::instance().openDocument(name) != nullptr ? TsMe::eOk : TsMe::eFail;
}

TsMe::Status TsFwXOpenToEdit::getFilename(const TsDbObjectId& id, const char*& fileName)
{
    fileName = nullptr;
    TsDbDatabase* db = id.database();
    // Only an object of a drawing read from a file has one to open.
    const char* name = db != nullptr ? db->filename() : nullptr;
    if (name == nullptr || *name == '\0')
        return TsMe::eWrongObject;
    fileName = name;
    return TsMe::eOk;
}
