/*
 * Holds an ordered list of name and id pairs and finds entries through two hash maps built from it
 * on demand. The list is what counts: the maps store positions in it and hold good while m_indexed
 * is set, so a change that moves, renames or replaces entries clears the flag and the next indexOf
 * builds both again. Entries whose object is erased stay in the list, so they come back with the
 * object; look-ups by name and listings pass over them. Changes are announced for undo before the
 * list is touched, and applyListChange plays them back.
 */
#include <algorithm>
#include <cctype>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDatabaseImpl.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>

TSRX_DXF_DEFINE_MEMBERS(TsDbDictionary, TsDbObject, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "DICTIONARY",
                        "Host");

TsDbDictionary::TsDbDictionary() = default;
TsDbDictionary::~TsDbDictionary() = default;

namespace {
// The key a name is found by: folded byte by byte as strcasecmp folds it.
std::string folded(const std::string& name)
{
    std::string out(name);
    // The cast to unsigned char is needed: tolower takes only the values of an unsigned char or
    // EOF, and bytes above 127 are negative where char is signed.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
} // namespace

void TsDbDictionary::reindex() const
{
    if (m_indexed)
        return;
    m_byName.clear();
    m_byId.clear();
    m_byName.reserve(m_entries.size());
    m_byId.reserve(m_entries.size());
    // emplace leaves a key alone that is already there, so going from the front lets the first of
    // equal names or ids win. With entries "A", "b", "a" the key "a" leads to position 0.
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        m_byName.emplace(folded(m_entries[i].first), i);
        m_byId.emplace(m_entries[i].second, i);
    }
    m_indexed = true;
}

// Call this after the entry has been added at the end. Nothing else moved, so one more key in each
// map is enough; stale maps are left for the next look-up to build.
void TsDbDictionary::indexAppended() const
{
    if (!m_indexed || m_entries.empty())
        return;
    const std::size_t i = m_entries.size() - 1;
    m_byName.emplace(folded(m_entries[i].first), i);
    m_byId.emplace(m_entries[i].second, i);
}

// Before the entry at i leaves: the last one leaves the index; any other moves those after it.
void TsDbDictionary::indexRemoving(std::size_t i) const
{
    if (!m_indexed || i >= m_entries.size())
        return;
    // Removing position 1 of 5 shifts 2, 3 and 4 down by one, so the stored positions behind it
    // would be wrong and the maps are given up.
    if (i + 1 != m_entries.size()) {
        m_indexed = false;
        return;
    }
    // An earlier entry with an equal key may hold this slot, so it is dropped only when it points
    // at the entry that leaves.
    if (auto it = m_byName.find(folded(m_entries[i].first)); it != m_byName.end() && it->second == i)
        m_byName.erase(it);
    if (auto it = m_byId.find(m_entries[i].second); it != m_byId.end() && it->second == i)
        m_byId.erase(it);
}

// Answers a position, or -1 for a null or unknown name. Erased entries are found too, so callers
// test isErased where it matters, and the position holds good only until the list changes.
int TsDbDictionary::indexOf(const char* name) const
{
    if (name == nullptr)
        return -1;
    reindex();
    const auto it = m_byName.find(folded(name));
    return it == m_byName.end() ? -1 : int(it->second);
}

int TsDbDictionary::indexOf(const TsDbObjectId& id) const
{
    reindex();
    const auto it = m_byId.find(id);
    return it == m_byId.end() ? -1 : int(it->second);
}

// The id is null after a failure. An entry with an erased object counts as not found although
// indexOf finds it.
Tsrn::ErrorStatus TsDbDictionary::getAt(const char* name, TsDbObjectId& id) const
{
    assertReadEnabled();
    id.setNull();
    int i = indexOf(name);
    if (i < 0 || m_entries[i].second.isErased())
        return Tsrn::eKeyNotFound;
    id = m_entries[i].second;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbDictionary::getAt(const char* name, TsDbObject*& obj, TsDb::OpenMode mode) const
{
    obj = nullptr;
    TsDbObjectId id;
    Tsrn::ErrorStatus es = getAt(name, id);
    return es != Tsrn::eOk ? es : tsdbOpenObject(obj, id, mode);
}

// Unlike getAt, this also names an entry whose object is erased, which lets remove by id take such
// an entry out. On failure the name is left as it was.
Tsrn::ErrorStatus TsDbDictionary::nameAt(const TsDbObjectId& id, std::string& name) const
{
    assertReadEnabled();
    const int i = indexOf(id);
    if (i < 0)
        return Tsrn::eKeyNotFound;
    name = m_entries[i].first;
    return Tsrn::eOk;
}

bool TsDbDictionary::has(const char* name) const
{
    int i = indexOf(name);
    return i >= 0 && !m_entries[i].second.isErased();
}

bool TsDbDictionary::has(const TsDbObjectId& id) const
{
    return indexOf(id) >= 0 && !id.isErased();
}

std::size_t TsDbDictionary::numEntries() const
{
    return std::size_t(std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return !e.second.isErased(); }));
}

std::vector<std::pair<std::string, TsDbObjectId>> TsDbDictionary::entries() const
{
    std::vector<std::pair<std::string, TsDbObjectId>> out;
    for (const auto& e : m_entries)
        if (!e.second.isErased())
            out.push_back(e);
    return out;
}

// The iterator walks a copy of the entries, so later changes to the dictionary do not show in it.
// The caller owns it and deletes it.
TsDbDictionaryIterator* TsDbDictionary::newIterator() const { return new TsDbDictionaryIterator(entries()); }

Tsrn::ErrorStatus TsDbDictionary::setAt(const char* name, TsDbObject* obj, TsDbObjectId& newId)
{
    newId.setNull();
    if (name == nullptr || *name == '\0')
        return Tsrn::eInvalidKey;
    if (obj == nullptr)
        return Tsrn::eNullObjectPointer;
    TsDbDatabase* db = database();
    if (db == nullptr)
        return Tsrn::eNoDatabase;
    // An object without an id is in no database yet and passes; one that lives in another database
    // is refused.
    if (!obj->objectId().isNull() && obj->database() != db)
        return Tsrn::eWrongDatabase;
    if (obj->objectId() == objectId())
        return Tsrn::eSelfReference;
    int i = indexOf(name);
    // A new key is recorded as one change; a replaced entry keeps the whole state.
    assertWriteEnabled(i >= 0);
    // The object is adopted before the list changes, so a failure here leaves the entries as they
    // were.
    if (Tsrn::ErrorStatus es = adoptOwned(obj, newId); es != Tsrn::eOk)
        return es;
    if (i >= 0) {
        TsDbObjectId old = m_entries[i].second;
        m_entries[i] = {name, newId};
        m_indexed = false;
        // Setting the same object under its name again must not erase it, so the old object goes
        // only when the id differs.
        if (old != newId && !old.isErased()) {
            TsDbObject* o = nullptr;
            if (tsdbOpenObject(o, old, TsDb::kForWrite) == Tsrn::eOk) {
                o->erase();
                o->close();
            }
        }
    } else {
        // The record holds the reverse change and is made before the append: with 3 entries it
        // says to remove position 3, which is where the new one lands.
        recordListChange({TsDbListChange::kRemove, 0, m_entries.size(), newId, name});
        m_entries.emplace_back(name, newId);
        indexAppended();
    }
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbDictionary::remove(const char* name)
{
    TsDbObjectId id;
    return remove(name, id);
}

// Takes the entry out without erasing its object, which merely loses its owner; the caller gets
// its id. If the object cannot be opened, the entry is gone all the same.
Tsrn::ErrorStatus TsDbDictionary::remove(const char* name, TsDbObjectId& removedId)
{
    removedId.setNull();
    int i = indexOf(name);
    if (i < 0)
        return Tsrn::eKeyNotFound;
    removedId = m_entries[i].second;
    recordListChange({TsDbListChange::kInsert, 0, std::size_t(i), removedId, m_entries[i].first});
    // Has to run while the entry is still in the list, since it reads the name and id there.
    indexRemoving(std::size_t(i));
    m_entries.erase(m_entries.begin() + i);
    if (TsDbObject* o = nullptr; tsdbOpenObject(o, removedId, TsDb::kForWrite, true) == Tsrn::eOk) {
        o->setOwnerId(TsDbObjectId());
        o->close();
    }
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbDictionary::remove(const TsDbObjectId& id)
{
    std::string name;
    // The name is copied out first, because the entry that holds it is destroyed by the removal.
    if (nameAt(id, name) != Tsrn::eOk)
        return Tsrn::eKeyNotFound;
    return remove(name.c_str());
}

Tsrn::ErrorStatus TsDbDictionary::setName(const char* oldName, const char* newName)
{
    if (newName == nullptr || *newName == '\0')
        return Tsrn::eInvalidKey;
    int i = indexOf(oldName);
    if (i < 0)
        return Tsrn::eKeyNotFound;
    // Finding the entry itself is allowed, so "foo" can become "FOO". An erased entry still holds
    // its name and blocks it here, while setAt would reuse its place.
    int j = indexOf(newName);
    if (j >= 0 && j != i)
        return Tsrn::eDuplicateKey;
    assertWriteEnabled();
    m_entries[i].first = newName;
    m_indexed = false;
    return Tsrn::eOk;
}

void TsDbDictionary::applyListChange(const TsDbListChange& change)
{
    change.applyTo(m_entries);
    m_indexed = false;
}

Tsrn::ErrorStatus TsDbDictionary::subErase(bool erasing)
{
    Tsrn::ErrorStatus es = TsDbObject::subErase(erasing);
    if (es != Tsrn::eOk)
        return es;
    // Entries already in the wanted state are skipped. The open passes true because erasing back
    // has to reach objects that are erased now. One that cannot be opened is passed over without
    // failing the whole.
    for (const auto& e : m_entries) {
        if (e.second.isNull() || e.second.isErased() == erasing)
            continue;
        TsDbObject* o = nullptr;
        if (tsdbOpenObject(o, e.second, TsDb::kForWrite, true) == Tsrn::eOk) {
            o->erase(erasing);
            o->close();
        }
    }
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbDictionary::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Erased entries are counted and written as well, so the count matches the pairs that follow.
    // The drawing file's filer stores their reference as 0.
    filer->writeUInt32(std::uint32_t(m_entries.size()));
    for (const auto& [name, id] : m_entries) {
        filer->writeString(name);
        filer->writeHardOwnershipId(id);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbDictionary::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    std::uint32_t n = 0;
    filer->readUInt32(&n);
    std::vector<std::pair<std::string, TsDbObjectId>> entries;
    // The loop ends at the first filer failure, so a count larger than the data does not keep it
    // running. The name is read even when the entry is then dropped, to stay in step with the
    // data.
    for (std::uint32_t i = 0; i < n && filer->filerStatus() == Tsrn::eOk; ++i) {
        std::string name;
        TsDbHardOwnershipId id;
        filer->readString(&name);
        filer->readHardOwnershipId(&id);
        // Entries that did not survive (not saved, or not translated by a clone) drop out.
        if (!id.isNull())
            entries.emplace_back(std::move(name), id);
    }
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // Replaced only after all pairs were read; a failure above leaves the old entries in place.
    m_entries = std::move(entries);
    m_indexed = false;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbDictionary::dxfOutFields(TsDbDxfFiler* filer) const
{
    TsDbObject::dxfOutFields(filer);
    filer->writeSubclassMarker("TsDbDictionary");
    // Entries naming objects the DXF output leaves out are left out with them.
    const std::vector<TsDbObjectId>* leftOut =
        filer->filerType() == TsDb::kFileFiler && filer->database() != nullptr ? &filer->database()->impl()->m_dxfExcluded
                                                                               : nullptr;
    for (const auto& e : entries()) {
        if (leftOut != nullptr && std::find(leftOut->begin(), leftOut->end(), e.second) != leftOut->end())
            continue;
        filer->writeString(3, e.first);
        filer->writeObjectId(350, e.second);
    }
    return filer->filerStatus();
}
