/*
 * Supplies the objects a view shows: the base filter contributes none and refuses every set, while
 * the selection filter keeps a list of object ids and hands back those still live. Create and
 * update share one path, so both give the same answer. Filing runs base first in each direction:
 * the object's own fields, the changed flag, then the id count and the ids, and reading must keep
 * that order.
 */
#include "TsKdViewEntityFilter.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsRxClass.h>

TSRX_NO_CONS_DEFINE_MEMBERS(TsKdViewEntityFilter, TsDbObject);
TSRX_DXF_DEFINE_MEMBERS(TsKdSelectViewEntFilter, TsKdViewEntityFilter, 25, 0, 0, "TSKDSELECTVIEWENTFILTER", "KD");

namespace {
// More objects than a selection of a stand-in drawing holds: a damaged record.
constexpr std::int32_t kMaxObjects = 1 << 20;

bool live(const TsDbObjectId& id) { return !id.isNull() && !id.isErased(); }
} // namespace

void TsKdViewEntityFilter::createViewEntities(std::vector<TsDbObjectId>&) {}

void TsKdViewEntityFilter::updateViewEntities(std::vector<TsDbObjectId>&) const {}

int TsKdViewEntityFilter::setViewEntities(const std::vector<TsDbObjectId>&, std::vector<TsDbObjectId>&)
{
    // The base keeps no list, so it refuses whatever it is given and leaves both vectors alone.
    return 1000;
}

void TsKdViewEntityFilter::setModelHasChanged(bool changed)
{
    assertWriteEnabled();
    mModelChanged = changed;
}

Tsrn::ErrorStatus TsKdViewEntityFilter::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsDbObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeBool(mModelChanged);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsKdViewEntityFilter::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsDbObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Read into a local so a failed read leaves the member as it was.
    bool changed = false;
    if (filer->readBool(&changed) != Tsrn::eOk)
        return filer->filerStatus();
    mModelChanged = changed;
    return Tsrn::eOk;
}

void TsKdSelectViewEntFilter::createViewEntities(std::vector<TsDbObjectId>& out) { updateViewEntities(out); }

void TsKdSelectViewEntFilter::updateViewEntities(std::vector<TsDbObjectId>& out) const
{
    // Erased ids are skipped but stay in the list, so an object whose erase is undone shows again
    // at the next update.
    for (const TsDbObjectId& id : mObjects)
        if (live(id))
            out.push_back(id);
}

int TsKdSelectViewEntFilter::setViewEntities(const std::vector<TsDbObjectId>& in, std::vector<TsDbObjectId>& out)
{
    // Refused before anything changes, so the earlier selection survives an empty set.
    if (in.empty())
        return 1000;
    assertWriteEnabled();
    mObjects = in;
    out = in;
    return 0;
}

Tsrn::ErrorStatus TsKdSelectViewEntFilter::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsKdViewEntityFilter::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The count covers erased ids too, since the loop writes the list unfiltered and the reader
    // relies on the two matching.
    filer->writeInt32(static_cast<std::int32_t>(mObjects.size()));
    for (const TsDbObjectId& id : mObjects)
        filer->writeSoftPointerId(id);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsKdSelectViewEntFilter::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsKdViewEntityFilter::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    std::int32_t n = 0;
    if (filer->readInt32(&n) != Tsrn::eOk)
        return filer->filerStatus();
    // The count is checked before it drives the loop; 1048576 itself still passes.
    if (n < 0 || n > kMaxObjects)
        return Tsrn::eInvalidInput;
    // Collected aside so a read that fails midway keeps the old list, though the base's changed
    // flag has been replaced by then.
    std::vector<TsDbObjectId> objects;
    for (std::int32_t i = 0; i < n; ++i) {
        TsDbSoftPointerId id;
        if (filer->readSoftPointerId(&id) != Tsrn::eOk)
            return filer->filerStatus();
        objects.push_back(id);
    }
    mObjects = std::move(objects);
    return Tsrn::eOk;
}
