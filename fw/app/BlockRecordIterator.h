#pragma once
// A walk over a block table record's entities from the start, erased ones skipped;
// the status says whether the record gave an iterator (3 until one was made).
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsrnErrorStatus.h>

#include <memory>

class BlockRecordIterator {
public:
    explicit BlockRecordIterator(const TsDbBlockTableRecord* record)
    {
        TsDbBlockTableRecordIterator* it = nullptr;
        if (record != nullptr && (mStatus = record->newIterator(it, true, true)) == Tsrn::eOk)
            mIterator.reset(it);
        else if (record == nullptr)
            mStatus = Tsrn::eInvalidInput;
    }
    Tsrn::ErrorStatus status() const { return mStatus; }
    TsDbBlockTableRecordIterator* iterator() const { return mIterator.get(); }

private:
    Tsrn::ErrorStatus mStatus = Tsrn::eInvalidInput;
    std::unique_ptr<TsDbBlockTableRecordIterator> mIterator;
};
