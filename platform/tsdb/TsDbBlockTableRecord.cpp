/*
 * Keeps a block's entities and the references that insert it as two ordered id lists, and files
 * them with the block's other data. Adding to or removing from a list hands recordListChange() the
 * opposite step, which applyListChange() performs on the list it names. Session-only entities
 * share the entity list, but their additions are not recorded and they are not saved to file.
 * Erased entities keep their place in the list and are filtered out on reading.
 */
#include <algorithm>
#include <strings.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDatabaseImpl.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbUnfiled.h>
#include <tsdb/entities/TsDbEntity.h>
#include <iterator>
#include <tsdb/TsDbDxfFiler.h>

TSRX_DXF_DEFINE_MEMBERS(TsDbBlockTableRecord, TsDbSymbolTableRecord, TsDb::kDHL_CURRENT, 0, 0, "BLOCK_RECORD",
                        "Host");

namespace {
// The member lists whose changes undo records one by one.
constexpr int kEntityList = 0;
// These values travel in TsDbListChange::list, and applyListChange() picks the vector by them.
constexpr int kReferenceList = 1;
} // namespace

TsDbBlockTableRecord::TsDbBlockTableRecord() = default;

Tsrn::ErrorStatus TsDbBlockTableRecord::appendEntityObject(TsDbObjectId& newId, TsDbObject* entity)
{
    newId.setNull();
    if (entity == nullptr)
        return Tsrn::eNullObjectPointer;
    if (!entity->isKindOf(TsDbEntity::desc())) // its descriptor, not a search by name per entity
        return Tsrn::eNotThatKindOfClass;
    TsDbDatabase* db = database();
    if (db == nullptr)
        return Tsrn::eNoDatabase;
    // An entity that already has an id is accepted only from this same database and only if this
    // list does not hold it yet; a second entry would make the block own it twice.
    if (!entity->objectId().isNull()) {
        if (entity->database() != db)
            return Tsrn::eWrongDatabase;
        if (std::find(m_entities.begin(), m_entities.end(), entity->objectId()) != m_entities.end())
            return Tsrn::eAlreadyInDb;
    }
    assertWriteEnabled(false);
    if (Tsrn::ErrorStatus es = adoptOwned(entity, newId); es != Tsrn::eOk)
        return es;
    // The recorded step is the inverse of the append, and its position is the size before
    // push_back(): with 3 entities the new one lands at index 3, so undo removes index 3.
    // Recording after the push would point one past it.
    if (!tsdbIsUnfiled(newId)) // a session's own entity is not undone (its creation is not recorded)
        recordListChange({TsDbListChange::kRemove, kEntityList, m_entities.size(), newId, {}});
    m_entities.push_back(newId);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbBlockTableRecord::removeEntityId(const TsDbObjectId& id)
{
    auto it = std::find(m_entities.begin(), m_entities.end(), id);
    if (it == m_entities.end())
        return Tsrn::eNotInList;
    // Recorded before erase(), which invalidates the iterator the position is computed from. Undo
    // inserts the id at its old index, so the order of the entities is restored.
    recordListChange({TsDbListChange::kInsert, kEntityList, std::size_t(it - m_entities.begin()), id, {}});
    m_entities.erase(it);
    return Tsrn::eOk;
}

void TsDbBlockTableRecord::dropFreedSessionTail()
{
    while (!m_entities.empty()) {
        const TsDbStub* stub = m_entities.back().stub();
        // Stops at the first id from the end that is not a freed session object, so positions
        // before it never shift. With A, a freed s1 and a live s2, nothing is dropped; once s2 is
        // freed too, both go and A remains.
        if (stub == nullptr || !stub->sessionOnly || stub->obj != nullptr)
            return;
        m_entities.pop_back();
    }
}

std::vector<TsDbObjectId> TsDbBlockTableRecord::entityIds(bool includeErased) const
{
    std::vector<TsDbObjectId> out;
    out.reserve(m_entities.size());
    for (const TsDbObjectId& id : m_entities)
        if (includeErased || !id.isErased())
            out.push_back(id);
    return out;
}

TsDbBlockTableRecordIterator* TsDbBlockTableRecord::newIterator(bool atBeginning, bool skipDeleted) const
{
    // The iterator gets its own copy of the ids, so appending or removing entities during the walk
    // does not disturb it or show up in it. It is allocated with new, and the caller must delete
    // it.
    auto* it = new TsDbBlockTableRecordIterator(entityIds(!skipDeleted));
    it->start(atBeginning);
    return it;
}

Tsrn::ErrorStatus TsDbBlockTableRecord::newIterator(TsDbBlockTableRecordIterator*& it, bool atBeginning,
                                                    bool skipDeleted) const
{
    it = newIterator(atBeginning, skipDeleted);
    return Tsrn::eOk;
}

bool TsDbBlockTableRecord::hasEntities() const
{
    // A block whose entities are all erased counts as empty, although its list is not.
    return std::any_of(m_entities.begin(), m_entities.end(), [](const TsDbObjectId& id) { return !id.isErased(); });
}

Tsrn::ErrorStatus TsDbBlockTableRecord::setOrigin(const TsGePoint3d& p)
{
    assertWriteEnabled();
    m_origin = p;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbBlockTableRecord::setComments(const char* text)
{
    assertWriteEnabled();
    m_comments = text != nullptr ? text : "";
    return Tsrn::eOk;
}

bool TsDbBlockTableRecord::isLayout() const { return isModelSpace() || isPaperSpace(); }
// Layout names start with an asterisk as well, so they have to be excluded.
bool TsDbBlockTableRecord::isAnonymous() const { return getName()[0] == '*' && !isLayout(); }
bool TsDbBlockTableRecord::isModelSpace() const { return strcasecmp(getName(), TSDB_MODEL_SPACE) == 0; }
// Compares just the 12 characters of the prefix, ignoring case, so numbered paper spaces such as
// "*Paper_Space0" match too.
bool TsDbBlockTableRecord::isPaperSpace() const { return strncasecmp(getName(), TSDB_PAPER_SPACE, 12) == 0; }

Tsrn::ErrorStatus TsDbBlockTableRecord::getBlockReferenceIds(std::vector<TsDbObjectId>& ids, bool, bool) const
{
    ids.clear();
    for (const TsDbObjectId& id : m_blockRefs)
        if (!id.isErased())
            ids.push_back(id);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbBlockTableRecord::addBlockReferenceId(const TsDbObjectId& refId)
{
    if (refId.isNull())
        return Tsrn::eNullObjectId;
    // Registering the same reference again succeeds without a second entry or a second undo step,
    // unlike appending an entity twice, which is refused.
    if (std::find(m_blockRefs.begin(), m_blockRefs.end(), refId) != m_blockRefs.end())
        return Tsrn::eOk;
    recordListChange({TsDbListChange::kRemove, kReferenceList, m_blockRefs.size(), refId, {}});
    m_blockRefs.push_back(refId);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbBlockTableRecord::removeBlockReferenceId(const TsDbObjectId& refId)
{
    auto it = std::find(m_blockRefs.begin(), m_blockRefs.end(), refId);
    if (it == m_blockRefs.end())
        return Tsrn::eNotInList;
    recordListChange({TsDbListChange::kInsert, kReferenceList, std::size_t(it - m_blockRefs.begin()), refId, {}});
    m_blockRefs.erase(it);
    return Tsrn::eOk;
}

void TsDbBlockTableRecord::applyListChange(const TsDbListChange& change)
{
    change.applyTo(change.list == kReferenceList ? m_blockRefs : m_entities);
}

Tsrn::ErrorStatus TsDbBlockTableRecord::setIsFromExternalReference(bool v)
{
    assertWriteEnabled();
    m_isXref = v;
    // Only the "not an xref" status is replaced, so setting the flag again keeps a status such as
    // kXrfUnloaded.
    if (v && m_xrefStatus == TsDb::kXrfNotAnXref)
        m_xrefStatus = TsDb::kXrfUnresolved;
    if (!v)
        m_xrefStatus = TsDb::kXrfNotAnXref;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbBlockTableRecord::setIsFromOverlayReference(bool v)
{
    assertWriteEnabled();
    m_isOverlay = v;
    // An overlay is also an external reference; clearing the overlay flag leaves m_isXref as it
    // is.
    if (v)
        m_isXref = true;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbBlockTableRecord::setPathName(const char* path)
{
    assertWriteEnabled();
    m_xrefPath = path != nullptr ? path : "";
    return Tsrn::eOk;
}

TsDb::XrefStatus TsDbBlockTableRecord::xrefStatus() const
{
    if (!m_isXref)
        return TsDb::kXrfNotAnXref;
    // Unloaded is tested first, so it wins even while a database pointer is set. Otherwise a
    // database means resolved whatever status is stored: kXrfUnresolved with a database answers
    // kXrfResolved.
    if (m_xrefStatus == TsDb::kXrfUnloaded)
        return TsDb::kXrfUnloaded;
    return m_xrefDb != nullptr ? TsDb::kXrfResolved : m_xrefStatus;
}

TsDbDatabase* TsDbBlockTableRecord::xrefDatabase(bool incUnres) const
{
    if (!m_isXref)
        return nullptr;
    // With incUnres the pointer is returned whatever the status, so it can be null.
    if (!incUnres && xrefStatus() != TsDb::kXrfResolved)
        return nullptr;
    return m_xrefDb;
}

Tsrn::ErrorStatus TsDbBlockTableRecord::subErase(bool erasing)
{
    if (erasing && isLayout())
        return Tsrn::eVetoed; // the layouts of a drawing stay
    // The base class decides first; if it refuses, no entity has been touched.
    Tsrn::ErrorStatus es = TsDbSymbolTableRecord::subErase(erasing);
    if (es != Tsrn::eOk)
        return es;
    for (const TsDbObjectId& id : m_entities) {
        // Entities already in the wanted state are skipped. The same loop serves erasing and
        // bringing back, which is why the open below admits erased objects.
        if (id.isErased() == erasing)
            continue;
        TsDbObject* o = nullptr;
        if (tsdbOpenObject(o, id, TsDb::kForWrite, true) == Tsrn::eOk) {
            o->erase(erasing);
            o->close();
        }
    }
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbBlockTableRecord::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbSymbolTableRecord::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // dwgInFields() reads these fields back in exactly this order, so a change here needs the same
    // change there. The flags byte holds 1 for an external reference plus 2 for an overlay, so an
    // overlaid reference writes 3.
    filer->writePoint3d(m_origin);
    filer->writeString(m_comments);
    filer->writeUInt8(std::uint8_t((m_isXref ? 1 : 0) | (m_isOverlay ? 2 : 0)));
    filer->writeString(m_xrefPath);
    filer->writeUInt8(std::uint8_t(m_xrefStatus));
    if (filer->filerType() == TsDb::kFileFiler) {
        // Entities shown for the session only are not saved.
        std::vector<TsDbObjectId> filed;
        std::copy_if(m_entities.begin(), m_entities.end(), std::back_inserter(filed),
                     [](const TsDbObjectId& id) { return !tsdbIsUnfiled(id); });
        filer->writeIdList(filed, TsDb::kHardOwnershipRef);
    } else {
        // Other filers get the full list, session-only ids included, so a state saved through a
        // copy filer, as ResBufList::updateItem() does, puts them back when it is read.
        filer->writeIdList(m_entities, TsDb::kHardOwnershipRef);
    }
    return filer->writeIdList(m_blockRefs, TsDb::kSoftPointerRef);
}

Tsrn::ErrorStatus TsDbBlockTableRecord::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbSymbolTableRecord::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Everything is read into locals first, and the members change only once all reads have
    // succeeded and the status is in range. A short or damaged record therefore leaves this
    // class's members as they were, though the base class has already read its own.
    TsGePoint3d origin;
    std::string comments, path;
    std::uint8_t flags = 0, status = 0;
    filer->readPoint3d(&origin);
    filer->readString(&comments);
    filer->readUInt8(&flags);
    filer->readString(&path);
    filer->readUInt8(&status);
    std::vector<TsDbObjectId> entities, refs;
    filer->readIdList(&entities);
    filer->readIdList(&refs);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // The byte must be checked before the cast to XrefStatus: 5, kXrfUnresolved, is the highest
    // accepted, and 6 sets eInvalidData on the filer, so later reads see the failure as well.
    if (status > TsDb::kXrfUnresolved)
        return filer->filerStatus() == Tsrn::eOk ? (filer->setFilerStatus(Tsrn::eInvalidData), Tsrn::eInvalidData)
                                                 : filer->filerStatus();
    m_origin = origin;
    m_comments = std::move(comments);
    m_isXref = flags & 1;
    m_isOverlay = flags & 2;
    m_xrefPath = std::move(path);
    m_xrefStatus = TsDb::XrefStatus(status);
    m_entities = std::move(entities);
    m_blockRefs = std::move(refs);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbBlockTableRecord::dxfOutFields(TsDbDxfFiler* filer) const
{
    TsDbSymbolTableRecord::dxfOutFields(filer);
    filer->writeSubclassMarker("TsDbBlockTableRecord");
    filer->writePoint3d(10, m_origin);
    if (m_isXref)
        filer->writeString(1, m_xrefPath);
    return filer->filerStatus();
}
