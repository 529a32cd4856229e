#pragma once
// The long-transaction (reference-edit) manager: the classes whose objects may take
// part in editing a reference in place (class filters), and the reference being edited
// in each document.
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsrnErrorStatus.h>

#include <map>
#include <vector>

class TsRxClass;
class TsApDocument;

class TsApLongTransactionManager {
public:
    static TsApLongTransactionManager& instance();

    // eOk; eInvalidInput for null; eDuplicateKey when the class is already a filter.
    Tsrn::ErrorStatus addClassFilter(TsRxClass* cls);
    // eOk, or eKeyNotFound.
    Tsrn::ErrorStatus removeClassFilter(TsRxClass* cls);
    // True when the class or one of its parents is a filter.
    bool isFiltered(const TsRxClass* cls) const;
    const std::vector<TsRxClass*>& classFilters() const { return mFilters; }

    // The long transaction of a document (the block being edited), null id when none.
    TsDbObjectId currentLongTransactionFor(const TsApDocument* doc) const;
    // Starts editing a block of the document in place (sets REFEDITNAME when it is the
    // current document). eNotApplicable when one is running already.
    Tsrn::ErrorStatus beginReferenceEdit(TsApDocument* doc, const TsDbObjectId& blockId, const char* name);
    Tsrn::ErrorStatus endReferenceEdit(TsApDocument* doc);
    // Forgets every filter and edit (a new session).
    void reset()
    {
        mFilters.clear();
        mEdits.clear();
    }

private:
    std::vector<TsRxClass*> mFilters;
    std::map<const TsApDocument*, TsDbObjectId> mEdits;
};

TsApLongTransactionManager* tsapLongTransactionManagerPtr();
