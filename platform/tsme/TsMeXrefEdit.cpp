// In-place edit of reference drawings: one per document at most, kept by the
// document's reference block (the loaded drawing itself is replaced when the
// reference is read again).
#include "src/TsMeXrefEdits.h"

#include <tsme/TsMeDatabase.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeStatus.h>

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnXrefs.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

// Maps each document to the block of the reference it is editing; a missing key means no edit is
// running. The block id is kept instead of the database pointer, which a reload would leave stale.
std::map<const TsApDocument*, TsDbObjectId>& edits()
{
    static std::map<const TsApDocument*, TsDbObjectId> e;
    return e;
}

// Objects gathered during a document's edit. An entry is made by the first addToWorkingSet and
// dropped together with the edit.
std::map<const TsApDocument*, TsDbObjectIdArray>& workingSets()
{
    static std::map<const TsApDocument*, TsDbObjectIdArray> w;
    return w;
}

// The drawing loaded for the block, with its file; null when not loaded.
TsDbDatabase* loadedFor(const TsDbObjectId& block, std::string* path = nullptr)
{
    TsDbBlockTableRecord* btr = nullptr;
    if (block.isNull() || tsdbOpenObject(btr, block, TsDb::kForRead) != Tsrn::eOk)
        return nullptr;
    // Both the database pointer and the path are taken while the record is open. A block that is
    // not an external reference yields null, though its path is still filled in.
    TsDbDatabase* db = btr->isFromExternalReference() ? btr->xrefDatabase() : nullptr;
    if (path != nullptr)
        *path = btr->pathName();
    btr->close();
    return db;
}

} // namespace

int TsMeDatabase::startEdit(TsDbDatabase* xref, const TsDbObjectIdArray&, TsDbBlockReference*, bool)
{
    TsApDocument* doc = TsApDocManager::instance().curDocument();
    if (doc == nullptr || xref == nullptr || edits().count(doc) != 0)
        return TsMe::eFail;
    const TsDbObjectId block = xref->xrefBlockId();
    // The block must lie in the current document's own database, which rules out a reference
    // nested in another one, and must still have this very drawing loaded.
    if (block.isNull() || block.database() != doc->database() || loadedFor(block) != xref)
        return TsMe::eFail;
    edits()[doc] = block;
    // From here on the reference is the working database, until endEdit gives that role back to
    // the document.
    tsdbSetWorkingDatabase(xref);
    return TsMe::eOk;
}

int TsMeDatabase::endEdit(bool save)
{
    TsApDocument* doc = TsApDocManager::instance().curDocument();
    auto it = edits().find(doc);
    if (doc == nullptr || it == edits().end())
        return TsMe::eFail;
    const TsDbObjectId block = it->second;
    std::string path;
    TsDbDatabase* xref = loadedFor(block, &path);
    if (save && xref != nullptr && xref->isDbModified()) {
        // A failed save returns before anything is erased, so the edit stays active and endEdit
        // can be called again.
        if (xref->saveAs(path.c_str()) != Tsrn::eOk)
            return TsMe::eFail;
        xref->setDbModified(true);
    }
    edits().erase(it);
    workingSets().erase(doc);
    // Done before the reload below, which replaces the loaded drawing, so the working database
    // does not point at the one being replaced.
    tsdbSetWorkingDatabase(doc->database());
    // Discarding means reading the file again; an unmodified drawing is left loaded.
    if (!save && xref != nullptr && xref->isDbModified())
        TsRnXrefs::reload(block);
    return TsMe::eOk;
}

void TsMeDatabase::updateIndexes(TsDbDatabase*)
{
    // The stand-in keeps no indexes of its own over a drawing's objects.
}

// Looks the drawing up afresh on each call, so after a reload it returns the new database, or null
// if the reference is no longer loaded.
TsDbDatabase* TsMeDoc::getActiveXref() const
{
    auto it = edits().find(mDoc);
    return it == edits().end() ? nullptr : loadedFor(it->second);
}

TsDbObjectId TsMeDoc::activeXrefBlock() const
{
    auto it = edits().find(mDoc);
    return it == edits().end() ? TsDbObjectId() : it->second;
}

// Answers 2 only for the current document while at least one command is running, and 0 otherwise.
int TsMeDoc::getEditorStateMode() const
{
    return mDoc != nullptr && mDoc == TsApDocManager::instance().curDocument() && TsRnCommandRunner::depth() > 0 ? 2 : 0;
}

// Only drops the records: nothing is saved or reloaded, and the working database is not switched.
void tsmeForgetXrefEdit(const TsApDocument* doc)
{
    edits().erase(doc);
    workingSets().erase(doc);
}

int TsMeDatabase::addToWorkingSet(const TsDbObjectIdArray& ids)
{
    const TsApDocument* doc = TsApDocManager::instance().curDocument();
    if (doc == nullptr || edits().count(doc) == 0)
        return TsMe::eFail;
    TsDbObjectIdArray& set = workingSets()[doc];
    // Null ids and repeats are skipped without an error, so adding A, null, A to an empty set
    // leaves just A, in order of first arrival.
    for (const TsDbObjectId& id : ids)
        if (!id.isNull() && std::find(set.begin(), set.end(), id) == set.end())
            set.push_back(id);
    return TsMe::eOk;
}

// Returns a copy, empty when there is no current document or nothing was added; changing it does
// not change the set.
TsDbObjectIdArray TsMeDatabase::workingSet()
{
    auto it = workingSets().find(TsApDocManager::instance().curDocument());
    return it == workingSets().end() ? TsDbObjectIdArray() : it->second;
}
