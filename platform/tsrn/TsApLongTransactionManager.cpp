/*
 * Keeps one process-wide record of which classes may take part in in-place reference editing and
 * which block each document is editing. beginReferenceEdit and endReferenceEdit bracket an edit,
 * with at most one per document at a time. The map is the authority on running edits; REFEDITNAME
 * only mirrors the edit of the current document.
 */
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsApLongTransactionManager.h>
#include <tsrn/TsRnSysVars.h>

#include <tsdb/TsRxClass.h>

#include <algorithm>

TsApLongTransactionManager& TsApLongTransactionManager::instance()
{
    static TsApLongTransactionManager m;
    return m;
}

TsApLongTransactionManager* tsapLongTransactionManagerPtr() { return &TsApLongTransactionManager::instance(); }

Tsrn::ErrorStatus TsApLongTransactionManager::addClassFilter(TsRxClass* cls)
{
    if (cls == nullptr)
        return Tsrn::eInvalidInput;
    if (std::find(mFilters.begin(), mFilters.end(), cls) != mFilters.end())
        return Tsrn::eDuplicateKey;
    mFilters.push_back(cls);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsApLongTransactionManager::removeClassFilter(TsRxClass* cls)
{
    // Null needs no check of its own: addClassFilter never stores it, so it ends as eKeyNotFound.
    auto it = std::find(mFilters.begin(), mFilters.end(), cls);
    if (it == mFilters.end())
        return Tsrn::eKeyNotFound;
    mFilters.erase(it);
    return Tsrn::eOk;
}

bool TsApLongTransactionManager::isFiltered(const TsRxClass* cls) const
{
    // Starts at the class itself and climbs its parents, so a filter on a base class also admits
    // the classes derived from it. A null class skips the loop and gives false.
    for (const TsRxClass* c = cls; c != nullptr; c = c->myParent())
        if (std::find(mFilters.begin(), mFilters.end(), c) != mFilters.end())
            return true;
    return false;
}

TsDbObjectId TsApLongTransactionManager::currentLongTransactionFor(const TsApDocument* doc) const
{
    auto it = mEdits.find(doc);
    return it == mEdits.end() ? TsDbObjectId() : it->second;
}

Tsrn::ErrorStatus TsApLongTransactionManager::beginReferenceEdit(TsApDocument* doc, const TsDbObjectId& blockId,
                                                                 const char* name)
{
    if (doc == nullptr || blockId.isNull())
        return Tsrn::eInvalidInput;
    // Tested before the map is written, since the assignment below would silently replace the
    // block of the running edit.
    if (mEdits.count(doc))
        return Tsrn::eNotApplicable;
    mEdits[doc] = blockId;
    if (doc == TsApDocManager::instance().curDocument())
        TsRnSysVars::instance().setInternal("REFEDITNAME", TsRnVarValue::ofString(name ? name : ""));
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsApLongTransactionManager::endReferenceEdit(TsApDocument* doc)
{
    // The erase both tests for and ends the edit: a count of 0 means that none was running, and
    // REFEDITNAME is then left alone.
    if (mEdits.erase(doc) == 0)
        return Tsrn::eNotApplicable;
    if (doc == TsApDocManager::instance().curDocument())
        TsRnSysVars::instance().setInternal("REFEDITNAME", TsRnVarValue::ofString(""));
    return Tsrn::eOk;
}
