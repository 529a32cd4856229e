/*
 * Linear lookup for an unordered list of integers, and the count-then-values filing it hands its
 * vector to. The rules for a bad count sit in readValues alone, so each caller refuses damage the
 * same way.
 */
#include "Int32TsMeValArray.h"
#include "Int32TsMeValFiling.h"

#include <tsdb/TsDbDwgFiler.h>

int Int32TsMeValArray::find(std::int32_t v) const
{
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i] == v)
            return static_cast<int>(i);
    return -1;
}

Tsrn::ErrorStatus TsMeInt32Filing::writeValues(TsDbDwgFiler* filer, const std::vector<std::int32_t>& values)
{
    filer->writeInt32(static_cast<std::int32_t>(values.size()));
    for (std::int32_t v : values)
        filer->writeInt32(v);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsMeInt32Filing::readValues(TsDbDwgFiler* filer, std::vector<std::int32_t>& out)
{
    std::int32_t n = 0;
    Tsrn::ErrorStatus es = filer->readInt32(&n);
    if (es != Tsrn::eOk)
        return es;
    // Each value takes four bytes: a count the rest of the record cannot hold is damage.
    const std::int64_t left = static_cast<std::int64_t>(filer->size()) - filer->tell();
    // The product is taken in 64 bits so that a huge count cannot wrap. With 10 bytes left, n = 2
    // needs 8 and passes, while n = 3 needs 12 and is refused before the vector is sized by it.
    if (n < 0 || static_cast<std::int64_t>(n) * 4 > left) {
        filer->setFilerStatus(Tsrn::eDwgObjectCorrupt);
        return Tsrn::eDwgObjectCorrupt;
    }
    std::vector<std::int32_t> items(static_cast<std::size_t>(n));
    for (std::int32_t& v : items)
        if ((es = filer->readInt32(&v)) != Tsrn::eOk)
            return es;
    // Swapped in only after every value was read, so a failure halfway leaves the caller's vector
    // alone.
    out.swap(items);
    return filer->filerStatus();
}

Tsrn::ErrorStatus Int32TsMeValArray::dwgOutFields(TsDbDwgFiler* filer) const
{
    return TsMeInt32Filing::writeValues(filer, mItems);
}

Tsrn::ErrorStatus Int32TsMeValArray::dwgInFields(TsDbDwgFiler* filer)
{
    return TsMeInt32Filing::readValues(filer, mItems);
}
