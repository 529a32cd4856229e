/*
 * Builds a group-code list from a named entity and writes it back. The constructor opens the
 * object for read, collects its fields through a bag filer and remembers the id; updateItem()
 * reopens that id for write, splits the list at -3 and feeds the two parts to dxfInFields() and
 * setXData(). Edits made to the list in between reach the entity when updateItem() runs.
 */
#include <tsdb/ResBufList.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/TsDbObject.h>

const std::vector<std::uint8_t>& TsResBufItem::asBinary() const
{
    // Static because the method returns a reference, which must outlive the call when the item is
    // not binary.
    static const std::vector<std::uint8_t> empty;
    return isBinary() ? std::get<std::vector<std::uint8_t>>(value) : empty;
}

bool TsResBufItem::operator==(const TsResBufItem& o) const
{
    if (code != o.code || value.index() != o.value.index())
        return false;
    // Points are compared coordinate by coordinate, exactly and without a tolerance.
    if (isPoint()) {
        TsGePoint3d a = asPoint(), b = o.asPoint();
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
    return value == o.value;
}

TsResBufItem* ResBufList::find(short code)
{
    for (TsResBufItem& item : m_items)
        if (item.code == code)
            return &item;
    return nullptr;
}

const TsResBufItem* ResBufList::find(short code) const
{
    for (const TsResBufItem& item : m_items)
        if (item.code == code)
            return &item;
    return nullptr;
}

void ResBufList::setItem(short code, TsResBufItem::Value v)
{
    if (TsResBufItem* item = find(code))
        item->value = std::move(v);
    else
        m_items.emplace_back(code, std::move(v));
}

// The entity data list: -1 name, 0 class (drawing name), the object's text fields,
// then -3 and its extended data.
ResBufList::ResBufList(const TdsName name)
{
    TsDbObjectId id;
    if (tsdbGetObjectId(id, name) != Tsrn::eOk)
        return;
    TsDbObject* obj = nullptr;
    if (tsdbOpenObject(obj, id, TsDb::kForRead) != Tsrn::eOk)
        return;
    TsDbDxfFiler filer(TsDb::kBagFiler, obj->database());
    filer.writeObjectId(-1, id);
    const TsRxClass* cls = obj->isA();
    // A class with an empty DXF name is listed under its class name instead.
    filer.writeString(0, cls != nullptr && *cls->dxfName() != '\0' ? cls->dxfName() : (cls ? cls->name() : ""));
    Tsrn::ErrorStatus es = obj->dxfOutFields(&filer);
    // Taken while the object is still open; the error check waits until after close() so that a
    // failure cannot leave it open.
    ResBufList xdata = obj->xData();
    obj->close();
    if (es != Tsrn::eOk)
        return;
    m_items = filer.items();
    if (!xdata.isEmpty()) {
        m_items.emplace_back(short(-3), std::monostate());
        m_items.insert(m_items.end(), xdata.items().begin(), xdata.items().end());
    }
    // Set last: after any earlier return the list is empty and the id null, which updateItem()
    // answers with eNullObjectId.
    m_entity = id;
}

Tsrn::ErrorStatus ResBufList::updateItem()
{
    if (m_entity.isNull())
        return Tsrn::eNullObjectId;
    TsDbObject* obj = nullptr;
    Tsrn::ErrorStatus es = tsdbOpenObject(obj, m_entity, TsDb::kForWrite);
    if (es != Tsrn::eOk)
        return es;
    // Split the extended data off the object's own items.
    std::vector<TsResBufItem> own;
    ResBufList xdata;
    bool inX = false;
    for (const TsResBufItem& item : m_items) {
        // The marker itself goes to neither part; what follows it is extended data.
        if (item.code == -3) {
            inX = true;
            continue;
        }
        (inX ? xdata.items() : own).push_back(item);
    }
    // A list the object refuses must not leave it half changed: keep its state to put back.
    TsDbDwgFiler before(TsDb::kCopyFiler, obj->database());
    obj->dwgOutFields(&before);
    TsDbDxfFiler filer(TsDb::kBagFiler, obj->database());
    filer.setItems(std::move(own));
    es = obj->dxfInFields(&filer);
    if (es == Tsrn::eOk && !xdata.isEmpty())
        es = obj->setXData(xdata);
    if (es != Tsrn::eOk) {
        // The filer stands at the end of what was written, so reading the saved state back starts
        // with a rewind.
        before.seek(0);
        obj->dwgInFields(&before);
        obj->cancel();
    } else {
        obj->close();
    }
    return es;
}
