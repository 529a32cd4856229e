#pragma once
#include <string>
#include <vector>
#include <tsdb/TsDbSymbolTable.h>
#include <tsge/TsGePoint3d.h>

class TsDbEntity;
class TsDbBlockTableRecordIterator;

#define TSDB_MODEL_SPACE "*Model_Space"
#define TSDB_PAPER_SPACE "*Paper_Space"

// A block: an ordered list of entities it owns, its base point, the block references
// that insert it, and, for an external reference, its path, status and database.
class TsDbBlockTableRecord : public TsDbSymbolTableRecord {
    TSRX_DECLARE_MEMBERS(TsDbBlockTableRecord);

    TsDbBlockTableRecord();

    // Appends an entity: adds it to the database when it is not in one (it stays open
    // for write; the caller closes it) and makes this record its owner. The object must
    // be an entity (a TsDbEntity or derived).
    template <class E = TsDbEntity>
    Tsrn::ErrorStatus appendTsDbEntity(TsDbObjectId& newId, E* entity)
    {
        return appendEntityObject(newId, entity);
    }
    template <class E = TsDbEntity>
    Tsrn::ErrorStatus appendTsDbEntity(E* entity)
    {
        TsDbObjectId id;
        return appendEntityObject(id, entity);
    }
    Tsrn::ErrorStatus appendEntityObject(TsDbObjectId& newId, TsDbObject* entity);
    // Takes the entity out of the list (the entity is not erased).
    Tsrn::ErrorStatus removeEntityId(const TsDbObjectId& id);
    // Drops the ids at the end of the list whose session-only objects were freed
    // (tsdbFreeErasedSessionObject): the list is again as it was before they were
    // appended, and a long session of shows does not grow it. Their additions were
    // never recorded for undo, so nothing recorded refers to their places.
    void dropFreedSessionTail();

    // Entity ids in order (erased ones left out unless asked for).
    std::vector<TsDbObjectId> entityIds(bool includeErased = false) const;
    TsDbBlockTableRecordIterator* newIterator(bool atBeginning = true, bool skipDeleted = true) const;
    Tsrn::ErrorStatus newIterator(TsDbBlockTableRecordIterator*& it, bool atBeginning = true,
                                  bool skipDeleted = true) const;
    bool hasEntities() const;

    TsGePoint3d origin() const { return m_origin; }
    Tsrn::ErrorStatus setOrigin(const TsGePoint3d& p);
    const char* comments() const { return m_comments.c_str(); }
    Tsrn::ErrorStatus setComments(const char* text);

    bool isLayout() const;
    bool isAnonymous() const;
    bool isModelSpace() const;
    bool isPaperSpace() const;

    // Block references that insert this block. Block reference entities register and
    // unregister themselves when they are given or leave this record.
    Tsrn::ErrorStatus getBlockReferenceIds(std::vector<TsDbObjectId>& ids, bool directOnly = true,
                                           bool forceValidity = false) const;
    Tsrn::ErrorStatus addBlockReferenceId(const TsDbObjectId& refId);
    Tsrn::ErrorStatus removeBlockReferenceId(const TsDbObjectId& refId);

    // External references.
    bool isFromExternalReference() const { return m_isXref; }
    bool isFromOverlayReference() const { return m_isOverlay; }
    Tsrn::ErrorStatus setIsFromExternalReference(bool v);
    Tsrn::ErrorStatus setIsFromOverlayReference(bool v);
    const char* pathName() const { return m_xrefPath.c_str(); }
    Tsrn::ErrorStatus setPathName(const char* path);
    TsDb::XrefStatus xrefStatus() const;
    void setXrefStatus(TsDb::XrefStatus s) { m_xrefStatus = s; }
    bool isUnloaded() const { return m_xrefStatus == TsDb::kXrfUnloaded; }
    // The loaded database of an external reference (not filed; whoever resolves the
    // reference sets it).
    TsDbDatabase* xrefDatabase(bool incUnres = false) const;
    void setXrefDatabase(TsDbDatabase* db) { m_xrefDb = db; }

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;
    void applyListChange(const TsDbListChange& change) override;

private:
    std::vector<TsDbObjectId> m_entities;
    std::vector<TsDbObjectId> m_blockRefs;
    TsGePoint3d m_origin;
    std::string m_comments;
    bool m_isXref = false, m_isOverlay = false;
    std::string m_xrefPath;
    TsDb::XrefStatus m_xrefStatus = TsDb::kXrfNotAnXref;
    TsDbDatabase* m_xrefDb = nullptr;
};

class TsDbBlockTableRecordIterator {
public:
    explicit TsDbBlockTableRecordIterator(std::vector<TsDbObjectId> ids) : m_ids(std::move(ids)) {}
    void start(bool atBeginning = true) { m_index = atBeginning ? 0 : m_ids.size(); }
    bool done() const { return m_index >= m_ids.size(); }
    void step() { ++m_index; }
    TsDbObjectId objectId() const { return done() ? TsDbObjectId() : m_ids[m_index]; }
    Tsrn::ErrorStatus getEntityId(TsDbObjectId& id) const
    {
        id = objectId();
        return done() ? Tsrn::eInvalidIndex : Tsrn::eOk;
    }
    template <class E = TsDbEntity>
    Tsrn::ErrorStatus getEntity(E*& entity, TsDb::OpenMode mode, bool openErased = false) const
    {
        return tsdbOpenObject(entity, objectId(), mode, openErased);
    }

private:
    std::vector<TsDbObjectId> m_ids;
    std::size_t m_index = 0;
};
