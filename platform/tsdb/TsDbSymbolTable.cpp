/*
 * Keeps named records in tables. A table holds an ordered list of ids, m_records, and finds a
 * record by scanning it and comparing names without regard to case. Records join through add,
 * which settles the name, adopts the record, notes the inverse list change and then appends the
 * id. Ids of erased records can stay in the list, so lookups and listings filter on the erased
 * state. The filing methods run the base class first and then handle their own fields in a fixed,
 * untagged order, so the DWG writer and reader of a class must change together.
 */
#include <cstring>
#include <string>
#include <strings.h>
#include <tsdb/TsDbDatabaseImpl.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/TsDbSymbolTable.h>

TSRX_NO_CONS_DEFINE_MEMBERS(TsDbSymbolTable, TsDbObject);
TSRX_NO_CONS_DEFINE_MEMBERS(TsDbSymbolTableRecord, TsDbObject);
TSRX_DXF_DEFINE_MEMBERS(TsDbLayerTable, TsDbSymbolTable, TsDb::kDHL_CURRENT, 0, 0, "LAYER_TABLE", "Host");
TSRX_DXF_DEFINE_MEMBERS(TsDbLinetypeTable, TsDbSymbolTable, TsDb::kDHL_CURRENT, 0, 0, "LTYPE_TABLE", "Host");
TSRX_DXF_DEFINE_MEMBERS(TsDbRegAppTable, TsDbSymbolTable, TsDb::kDHL_CURRENT, 0, 0, "APPID_TABLE", "Host");
TSRX_DXF_DEFINE_MEMBERS(TsDbTextStyleTable, TsDbSymbolTable, TsDb::kDHL_CURRENT, 0, 0, "STYLE_TABLE", "Host");
TSRX_DXF_DEFINE_MEMBERS(TsDbDimStyleTable, TsDbSymbolTable, TsDb::kDHL_CURRENT, 0, 0, "DIMSTYLE_TABLE", "Host");
TSRX_DXF_DEFINE_MEMBERS(TsDbBlockTable, TsDbSymbolTable, TsDb::kDHL_CURRENT, 0, 0, "BLOCK_TABLE", "Host");
TSRX_DXF_DEFINE_MEMBERS(TsDbLayerTableRecord, TsDbSymbolTableRecord, TsDb::kDHL_CURRENT, 0, 0, "LAYER", "Host");
TSRX_DXF_DEFINE_MEMBERS(TsDbLinetypeTableRecord, TsDbSymbolTableRecord, TsDb::kDHL_CURRENT, 0, 0, "LTYPE", "Host");
TSRX_DXF_DEFINE_MEMBERS(TsDbRegAppTableRecord, TsDbSymbolTableRecord, TsDb::kDHL_CURRENT, 0, 0, "APPID", "Host");
TSRX_DXF_DEFINE_MEMBERS(TsDbTextStyleTableRecord, TsDbSymbolTableRecord, TsDb::kDHL_CURRENT, 0, 0, "STYLE", "Host");
TSRX_DXF_DEFINE_MEMBERS(TsDbDimStyleTableRecord, TsDbSymbolTableRecord, TsDb::kDHL_CURRENT, 0, 0, "DIMSTYLE",
                        "Host");

// ---- table -------------------------------------------------------------------------

Tsrn::ErrorStatus TsDbSymbolTable::getAt(const char* name, TsDbObjectId& id, bool getErased) const
{
    id.setNull();
    if (name == nullptr)
        return Tsrn::eInvalidInput;
    // A live match ends the scan at once. With getErased, an erased match is only remembered while
    // the scan goes on, so a live record of the same name further down wins over it; among erased
    // matches alone, the last in the list is returned.
    for (const TsDbObjectId& rid : m_records) {
        if (rid.isErased() && !getErased)
            continue;
        auto* rec = TsDbSymbolTableRecord::cast(tsdbObjectOf(rid));
        if (rec != nullptr && strcasecmp(rec->getName(), name) == 0) {
            id = rid;
            if (!rid.isErased())
                return Tsrn::eOk;
        }
    }
    return id.isNull() ? Tsrn::eKeyNotFound : Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbSymbolTable::getAt(const char* name, TsDbSymbolTableRecord*& rec, TsDb::OpenMode mode,
                                         bool openErased) const
{
    rec = nullptr;
    TsDbObjectId id;
    Tsrn::ErrorStatus es = getAt(name, id, openErased);
    // rec stays null when the name is not found; openErased is used twice, to find the record and
    // to open it.
    return es != Tsrn::eOk ? es : tsdbOpenObject(rec, id, mode, openErased);
}

bool TsDbSymbolTable::has(const char* name) const
{
    TsDbObjectId id;
    return getAt(name, id) == Tsrn::eOk;
}

bool TsDbSymbolTable::has(const TsDbObjectId& id) const
{
    // Being in the list is not enough: an erased record of this table gives false, as it does in
    // the lookup by name.
    for (const TsDbObjectId& rid : m_records)
        if (rid == id)
            return !id.isErased();
    return false;
}

Tsrn::ErrorStatus TsDbSymbolTable::add(TsDbSymbolTableRecord* rec)
{
    TsDbObjectId id;
    return add(id, rec);
}

Tsrn::ErrorStatus TsDbSymbolTable::add(TsDbObjectId& id, TsDbSymbolTableRecord* rec)
{
    id.setNull();
    if (rec == nullptr)
        return Tsrn::eNullObjectPointer;
    TsDbDatabase* db = database();
    if (db == nullptr)
        return Tsrn::eNoDatabase;
    std::string name = rec->getName();
    if (isKindOf(TsDbBlockTable::desc()) && (name.empty() || name == "*U" || name == "*u")) {
        // A block without a name (or named "*U") becomes an anonymous block "*U<n>".
        for (int n = 1;; ++n) {
            // The lowest number without a live block is taken: with "*U1" and "*U3" present, the
            // new block becomes "*U2". Since has skips erased records, the number of an erased
            // block can be given out again.
            std::string candidate = "*U" + std::to_string(n);
            if (!has(candidate.c_str())) {
                Tsrn::ErrorStatus es = rec->setName(candidate.c_str());
                if (es != Tsrn::eOk)
                    return es;
                break;
            }
        }
    }
    // The name is fetched again because the step above may have changed it. Both this check and
    // the duplicate check must see the final name.
    if (!TsDbSymbolTableRecord::isValidName(rec->getName()))
        return Tsrn::eInvalidSymbolTableName;
    if (has(rec->getName()))
        return Tsrn::eDuplicateRecordName;
    // A record that already has an id is accepted only when it lives in this table's database; one
    // without an id gets past this check.
    if (!rec->objectId().isNull() && rec->database() != db)
        return Tsrn::eWrongDatabase;
    assertWriteEnabled(false);
    // The list is touched only after adoption succeeds, so a refused record leaves m_records as it
    // was.
    if (Tsrn::ErrorStatus es = adoptOwned(rec, id); es != Tsrn::eOk)
        return es;
    // This describes how to take the append back, and must come before push_back because the
    // current size is the index the new id will get: with three records, the entry to remove is
    // number 3.
    recordListChange({TsDbListChange::kRemove, 0, m_records.size(), id, {}});
    m_records.push_back(id);
    return Tsrn::eOk;
}

// Replays a recorded change directly on the list, without the name and database checks of add.
void TsDbSymbolTable::applyListChange(const TsDbListChange& change) { change.applyTo(m_records); }

std::vector<TsDbObjectId> TsDbSymbolTable::recordIds(bool includeErased) const
{
    std::vector<TsDbObjectId> out;
    for (const TsDbObjectId& id : m_records)
        if (includeErased || !id.isErased())
            out.push_back(id);
    return out;
}

TsDbSymbolTableIterator* TsDbSymbolTable::newIterator(bool atBeginning, bool skipErased) const
{
    // recordIds builds a separate list, so records added to the table later are not among the ids
    // handed to the iterator. The iterator is allocated with new and passed to the caller.
    auto* it = new TsDbSymbolTableIterator(recordIds(!skipErased));
    // Starting at the end means stepping past the last record, so done() is already true on
    // return.
    if (!atBeginning)
        while (!it->done())
            it->step();
    return it;
}

Tsrn::ErrorStatus TsDbSymbolTable::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The list goes to the filer unfiltered, with the ids of erased records and in table order.
    return filer->writeIdList(m_records, TsDb::kSoftOwnershipRef);
}

Tsrn::ErrorStatus TsDbSymbolTable::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Reading into a local list keeps the present records when the filer fails part way.
    std::vector<TsDbObjectId> records;
    if (filer->readIdList(&records) != Tsrn::eOk)
        return filer->filerStatus();
    m_records = std::move(records);
    return Tsrn::eOk;
}

// ---- record ------------------------------------------------------------------------

Tsrn::ErrorStatus TsDbSymbolTableRecord::getName(std::string& name) const
{
    name = m_name;
    return Tsrn::eOk;
}

// The pointer leads into m_name, so it must not be kept across a rename or beyond the life of the
// record.
const char* TsDbSymbolTableRecord::getName() const { return m_name.c_str(); }

Tsrn::ErrorStatus TsDbSymbolTableRecord::setName(const char* name)
{
    if (!isValidName(name))
        return Tsrn::eInvalidSymbolTableName;
    // Only a record with an owner can clash with its neighbours; for a new one, add makes this
    // check. Comparing ids lets a record take its own name in another case, such as "walls" to
    // "WALLS", although the lookup finds the record itself.
    if (!ownerId().isNull()) {
        auto* table = TsDbSymbolTable::cast(tsdbObjectOf(ownerId()));
        TsDbObjectId other;
        if (table != nullptr && table->getAt(name, other) == Tsrn::eOk && other != objectId())
            return Tsrn::eDuplicateRecordName;
    }
    assertWriteEnabled();
    m_name = name;
    return Tsrn::eOk;
}

// The bar separates the name of an external reference from the symbol's own name, as in
// "plan|WALLS".
bool TsDbSymbolTableRecord::isDependent() const { return m_name.find('|') != std::string::npos; }

bool TsDbSymbolTableRecord::isValidName(const char* name, bool allowBar)
{
    if (name == nullptr || *name == '\0')
        return false;
    for (const char* p = name; *p != '\0'; ++p) {
        // An asterisk is allowed only as the first character, which anonymous and space blocks
        // need: "*U3" passes, "U*3" does not. The loop stops before the terminator, which strchr
        // would otherwise report as found.
        if (std::strchr("<>/\\\":;?*,=`", *p) != nullptr && !(p == name && *p == '*'))
            return false;
        if (*p == '|' && !allowBar)
            return false;
    }
    return true;
}

Tsrn::ErrorStatus TsDbSymbolTableRecord::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeString(m_name);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbSymbolTableRecord::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The name is replaced only after a good read, so a failed one leaves the old name in place.
    std::string name;
    filer->readString(&name);
    if (filer->filerStatus() == Tsrn::eOk)
        m_name = std::move(name);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbSymbolTableRecord::dxfOutFields(TsDbDxfFiler* filer) const
{
    TsDbObject::dxfOutFields(filer);
    filer->writeSubclassMarker("TsDbSymbolTableRecord");
    filer->writeString(2, m_name);
    filer->writeInt16(70, 0);
    return filer->filerStatus();
}

// ---- layer --------------------------------------------------------------------------

Tsrn::ErrorStatus TsDbLayerTableRecord::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbSymbolTableRecord::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeInt16(m_color);
    filer->writeHardPointerId(m_linetype);
    filer->writeInt32(m_lineWeight);
    // Four states share one byte, and dwgInFields tests the same bits: a layer that is frozen and
    // plottable, but neither off nor locked, gives 2 + 8 = 10.
    filer->writeUInt8(std::uint8_t((m_off ? 1 : 0) | (m_frozen ? 2 : 0) | (m_locked ? 4 : 0) | (m_plottable ? 8 : 0)));
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbLayerTableRecord::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbSymbolTableRecord::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    std::uint8_t flags = 0;
    filer->readInt16(&m_color);
    TsDbHardPointerId lt;
    filer->readHardPointerId(&lt);
    m_linetype = lt;
    filer->readInt32(&m_lineWeight);
    filer->readUInt8(&flags);
    m_off = flags & 1;
    m_frozen = flags & 2;
    m_locked = flags & 4;
    m_plottable = flags & 8;
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbLayerTableRecord::dxfOutFields(TsDbDxfFiler* filer) const
{
    TsDbSymbolTableRecord::dxfOutFields(filer);
    filer->writeSubclassMarker("TsDbLayerTableRecord");
    // DXF shows a layer that is off by a negative colour: colour 7 is written as -7 when off and
    // as 7 when on.
    filer->writeInt16(62, m_off ? short(-m_color) : m_color);
    filer->writeObjectId(6, m_linetype);
    filer->writeInt16(370, std::int16_t(m_lineWeight));
    return filer->filerStatus();
}

// ---- linetype -------------------------------------------------------------------------

double TsDbLinetypeTableRecord::patternLength() const
{
    // Gaps are stored as negative lengths and a dot as zero, so absolute values are summed: 0.5,
    // -0.25, 0, -0.25 gives 1.0.
    double len = 0.0;
    for (double d : m_dashes)
        len += d < 0 ? -d : d;
    return len;
}

Tsrn::ErrorStatus TsDbLinetypeTableRecord::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbSymbolTableRecord::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeString(m_comments);
    // The count comes first because the reader has no other sign of where the dashes end.
    filer->writeUInt32(std::uint32_t(m_dashes.size()));
    for (double d : m_dashes)
        filer->writeDouble(d);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbLinetypeTableRecord::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbSymbolTableRecord::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->readString(&m_comments);
    std::uint32_t n = 0;
    filer->readUInt32(&n);
    std::vector<double> dashes;
    // The status is tested on each turn, so a count larger than the data stops at the first error
    // the filer reports instead of running to n. The dashes grow one by one, with no memory
    // reserved from the unchecked count.
    for (std::uint32_t i = 0; i < n && filer->filerStatus() == Tsrn::eOk; ++i) {
        double d = 0;
        filer->readDouble(&d);
        dashes.push_back(d);
    }
    if (filer->filerStatus() == Tsrn::eOk)
        m_dashes = std::move(dashes);
    return filer->filerStatus();
}

// ---- text style ------------------------------------------------------------------------

Tsrn::ErrorStatus TsDbTextStyleTableRecord::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbSymbolTableRecord::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeString(m_font);
    filer->writeString(m_bigFont);
    filer->writeDouble(m_size);
    filer->writeDouble(m_xScale);
    filer->writeDouble(m_oblique);
    filer->writeDouble(m_priorSize);
    return filer->filerStatus();
}

// The fields carry no tags, so each read has to match the write at the same place in dwgOutFields.
Tsrn::ErrorStatus TsDbTextStyleTableRecord::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbSymbolTableRecord::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->readString(&m_font);
    filer->readString(&m_bigFont);
    filer->readDouble(&m_size);
    filer->readDouble(&m_xScale);
    filer->readDouble(&m_oblique);
    filer->readDouble(&m_priorSize);
    return filer->filerStatus();
}

// ---- dimension style ---------------------------------------------------------------------

TsDbDimStyleTableRecord::TsDbDimStyleTableRecord()
{
    // Starting values are stored under their integer codes, reals and integers through separate
    // calls. A code must be read with the accessor of its type: 41 starts as 0.18 for dimReal, 271
    // as 4 for dimInt.
    for (auto [code, v] : {std::pair<int, double>{40, 1.0}, {41, 0.18}, {42, 0.0625}, {44, 0.18}, {140, 0.18},
                           {141, 0.09}, {144, 1.0}, {147, 0.09}})
        m_vars.setReal(code, v);
    for (auto [code, v] : {std::pair<int, int>{73, 1}, {74, 1}, {77, 0}, {78, 0}, {176, 0}, {177, 0}, {178, 0},
                           {179, 0}, {271, 4}, {275, 0}, {277, 2}})
        m_vars.setInt(code, v);
}

double TsDbDimStyleTableRecord::dimReal(int code) const
{
    // Starting from zero keeps the result defined even if getReal stores nothing, but a caller
    // cannot tell a missing value from a stored 0. dimInt works the same way, and dimId starts
    // from a null id.
    double v = 0.0;
    m_vars.getReal(code, v);
    return v;
}

int TsDbDimStyleTableRecord::dimInt(int code) const
{
    int v = 0;
    m_vars.getInt(code, v);
    return v;
}

TsDbObjectId TsDbDimStyleTableRecord::dimId(int code) const
{
    TsDbObjectId v;
    m_vars.getId(code, v);
    return v;
}

Tsrn::ErrorStatus TsDbDimStyleTableRecord::setDimReal(int code, double v)
{
    // Write access is asserted before the change. The code and value are passed on unchecked, so
    // eOk does not mean that the code is a known one.
    assertWriteEnabled();
    m_vars.setReal(code, v);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbDimStyleTableRecord::setDimInt(int code, int v)
{
    assertWriteEnabled();
    m_vars.setInt(code, v);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbDimStyleTableRecord::setDimId(int code, const TsDbObjectId& id)
{
    assertWriteEnabled();
    m_vars.setId(code, id);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbDimStyleTableRecord::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbSymbolTableRecord::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The variables file themselves after the name, and their status becomes the result.
    return m_vars.dwgOutFields(filer);
}

Tsrn::ErrorStatus TsDbDimStyleTableRecord::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbSymbolTableRecord::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    return m_vars.dwgInFields(filer);
}
