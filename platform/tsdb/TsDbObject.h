#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include <tsdb/ResBufList.h>
#include <tsdb/TsDb.h>
#include <tsdb/TsDbHandle.h>
#include <tsdb/TsDbListChange.h>
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsRxClass.h>

class TsDbAuditInfo;
class TsDbDatabase;
class TsDbDwgFiler;
class TsDbDxfFiler;
class TsDbIdMapping;
class TsDbObjectReactor;

// Base of every database object. An object lives in its database once added
// (TsDbDatabase::addTsDbObject); from then on the database owns it and code reaches it
// through tsdbOpenObject and close().
//
// Changes go through assertWriteEnabled(), which records the object's state for undo
// before the first change in an undo step, and tells reactors that it was opened for
// modification. close() ends the open; when the object was modified, the modified
// notifications go out then.
class TsDbObject : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsDbObject);

    TsDbObject();
    ~TsDbObject() override;
    TsDbObject(const TsDbObject&) = delete;
    TsDbObject& operator=(const TsDbObject&) = delete;

    // Identity
    TsDbObjectId objectId() const { return m_id; }
    TsDbObjectId id() const { return m_id; }
    TsDbHandle getDbHandle() const;
    TsDbDatabase* database() const;
    TsDbObjectId ownerId() const { return m_ownerId; }
    virtual Tsrn::ErrorStatus setOwnerId(const TsDbObjectId& ownerId);

    // Open state
    Tsrn::ErrorStatus close();
    // Ends the open without the modified notification. Changes made in the open stay
    // (undo takes them back).
    Tsrn::ErrorStatus cancel();
    Tsrn::ErrorStatus upgradeOpen();
    Tsrn::ErrorStatus downgradeOpen();
    bool isReadEnabled() const;
    bool isWriteEnabled() const;
    bool isNotifyEnabled() const;
    bool isNotifying() const { return m_notifying; }
    bool isModified() const { return m_modified; }
    bool isModifiedXData() const { return m_modifiedXData; }
    bool isNewObject() const { return m_new; }
    bool isErased() const;
    bool isUndoing() const;
    bool isCancelling() const { return m_cancelling; }
    bool isTransactionAborting() const;
    // True during the close that ends the last open of the object.
    bool isReallyClosing() const { return m_reallyClosing; }
    bool isAProxy() const;
    // Not in a database (never added, or handed back by the database).
    bool isNotInDatabase() const { return m_id.isNull(); }

    // A missing open state is a programming error: it goes to tsrx_abort, which stops the
    // process (or, with a handler installed, reports it and lets the call go on).
    void assertReadEnabled() const;
    // Records undo (once per undo step) and notifies openedForModify (once per open).
    void assertWriteEnabled(bool autoUndo = true, bool recordModified = true);
    void assertNotifyEnabled() const;
    // Explicit undo record before a change (same as the recording of assertWriteEnabled).
    void recordUndo();
    // Write-enables the object and records one change of a member list for undo instead
    // of the object's whole state; the object must be open for write. Call before the change.
    // A list the object leaves out of the state it files for undo (`keptApart`) is recorded
    // even in a step that recorded the state.
    void recordListChange(const TsDbListChange& change, bool keptApart = false);

    // Erase and unerase. The object must be open for write. subErase may veto.
    Tsrn::ErrorStatus erase(bool erasing = true);

    // Filing. The base writes the owner, extended data, extension dictionary and
    // persistent reactors; subclasses call the parent first, then file their fields.
    virtual Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer);
    virtual Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;
    virtual Tsrn::ErrorStatus dxfInFields(TsDbDxfFiler* filer);
    virtual Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const;
    // Object written in place of this one when saving to an older format; the base keeps
    // the object as it is (replacement stays nullptr).
    virtual Tsrn::ErrorStatus decomposeForSave(int version, TsDbObject*& replaceObj, TsDbObjectId& replaceId,
                                               bool& exchangeXData);

    // Called by the drawing's audit, with the object open for read, before any
    // object is audited; the object opens whatever it changes itself. The base
    // does nothing.
    virtual void preAudit();
    // Called by the drawing's audit with the object open for read, after every
    // object has prepared; the object reports what it finds to `info` and, when
    // errors are to be fixed, opens whatever it changes itself. The base finds
    // nothing.
    virtual void audit(TsDbAuditInfo* info);

    // Cloning. deepClone copies the object (and what it owns) into the owner's database;
    // wblockClone copies into the id map's destination and also follows hard pointers.
    // The pair (source, clone) goes into the id map; the clone comes back open for write
    // and the caller closes it. An object the map already maps answers its clone.
    virtual Tsrn::ErrorStatus deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                        int isPrimary = 1) const;
    virtual Tsrn::ErrorStatus wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                          int isPrimary = 1) const;

    // copyFrom of objects copies the filed fields through a copy filer.
    Tsrn::ErrorStatus copyFrom(const TsRxObject* other) override;

    // Extended data. xData(app) answers a copy of that application's list (starting
    // with its 1001 item), or of all applications when app is null. setXData replaces
    // the applications that the list names; an application given with no data items
    // is removed. Every application must be registered in the database.
    ResBufList xData(const char* regappName = nullptr) const;
    Tsrn::ErrorStatus setXData(const ResBufList& xdata);
    std::vector<std::string> xDataApps() const;

    // Extension dictionary.
    TsDbObjectId extensionDictionary() const { return m_xdictId; }
    Tsrn::ErrorStatus createExtensionDictionary();
    Tsrn::ErrorStatus releaseExtensionDictionary();

    // Reactors. Transient reactors are not filed; persistent reactors are object ids.
    void addReactor(TsDbObjectReactor* reactor) const;
    void removeReactor(TsDbObjectReactor* reactor) const;
    void addPersistentReactor(const TsDbObjectId& reactorId);
    Tsrn::ErrorStatus removePersistentReactor(const TsDbObjectId& reactorId);
    std::vector<TsDbObjectId> persistentReactors() const { return m_persistentReactors; }
    bool hasPersistentReactor(const TsDbObjectId& reactorId) const;

    // Exchanges the identities (id and handle) of this object and the other one; with the
    // flags the extended data and extension dictionaries go with the ids.
    Tsrn::ErrorStatus swapIdWith(const TsDbObjectId& otherId, bool swapXdata = false, bool swapExtDict = false);

    // Notification receivers for objects used as persistent reactors.
    virtual void cancelled(const TsDbObject*) {}
    virtual void copied(const TsDbObject*, const TsDbObject* newObj) { (void)newObj; }
    virtual void erased(const TsDbObject*, bool erasing = true) { (void)erasing; }
    virtual void goodbye(const TsDbObject*) {}
    virtual void openedForModify(const TsDbObject*) {}
    virtual void modified(const TsDbObject*) {}
    virtual void subObjModified(const TsDbObject*, const TsDbObject* subObj) { (void)subObj; }
    virtual void modifyUndone(const TsDbObject*) {}
    virtual void modifiedXData(const TsDbObject*) {}
    virtual void unappended(const TsDbObject*) {}
    virtual void reappended(const TsDbObject*) {}
    virtual void objectClosed(const TsDbObjectId) {}

protected:
    // Hooks for subclasses.
    virtual Tsrn::ErrorStatus subOpen(TsDb::OpenMode mode);
    virtual Tsrn::ErrorStatus subClose();
    virtual Tsrn::ErrorStatus subErase(bool erasing);
    virtual Tsrn::ErrorStatus subCancel();
    virtual Tsrn::ErrorStatus subSwapIdWith(const TsDbObjectId& otherId, bool swapXdata, bool swapExtDict);
    // Undo and redo of a recorded list change: containers apply it to the list it names.
    virtual void applyListChange(const TsDbListChange& change);

    // Makes this container the owner of obj, adding obj to this object's database first
    // when it is not resident yet; id receives obj's id. The caller has checked that obj
    // belongs to no other database and has write-enabled this object.
    Tsrn::ErrorStatus adoptOwned(TsDbObject* obj, TsDbObjectId& id);

    // Puts a new clone of source into the destination: adds it to the database and makes
    // owner its owner. With appendToOwner the clone also joins the owner's container
    // (block table record, symbol table, or dictionary under the source's name).
    static Tsrn::ErrorStatus addCloneToOwner(const TsDbObject* source, TsDbObject* owner, TsDbObject* clone,
                                             TsDbDatabase* db, bool appendToOwner);

private:
    friend class TsDbDatabase;
    friend class TsDbDatabaseImpl;
    friend class TsDbUndoController;
    friend class TsDbObjectAccess;
    friend Tsrn::ErrorStatus tsdbOpenObject(TsDbObject*&, const TsDbObjectId&, TsDb::OpenMode, bool);
    friend void tsdbSwapIdentities(TsDbObject*, TsDbObject*, bool, bool);
    friend struct TsDbInternalOpen;

    void notifyReactors(void (*fn)(TsDbObjectReactor*, const TsDbObject*, const void*),
                        void (*pfn)(TsDbObject*, const TsDbObject*, const void*), const void* arg) const;

    TsDbObjectId m_id;
    TsDbObjectId m_ownerId;
    TsDbObjectId m_xdictId;
    std::vector<TsDbObjectId> m_persistentReactors;
    mutable std::vector<TsDbObjectReactor*> m_transientReactors;
    std::vector<TsResBufItem> m_xdata; // app sections, each beginning with its 1001 item

    int m_readers = 0;
    int m_internalOpens = 0;   // the database itself files the object (undo, save, load, clone)
    TsDbObjectId m_copiedFrom; // a new clone: its source hears "copied" when it closes
    bool m_writeOpen = false;
    int m_notifyOpens = 0;
    bool m_modified = false;
    bool m_modifiedXData = false;
    bool m_openedForModifySent = false;
    bool m_new = false;
    bool m_notifying = false;
    bool m_cancelling = false;
    bool m_reallyClosing = false;
    std::uint64_t m_undoStepRecorded = 0;
};

// Opens the object of an id. A write open fails while the object is open for read or
// write elsewhere; a read open fails while it is open for write; an erased object opens
// only with openErased.
Tsrn::ErrorStatus tsdbOpenObject(TsDbObject*& obj, const TsDbObjectId& id, TsDb::OpenMode mode,
                                 bool openErased = false);

template <class T>
Tsrn::ErrorStatus tsdbOpenObject(T*& obj, const TsDbObjectId& id, TsDb::OpenMode mode, bool openErased = false)
{
    TsDbObject* p = nullptr;
    obj = nullptr;
    Tsrn::ErrorStatus es = tsdbOpenObject(p, id, mode, openErased);
    if (es != Tsrn::eOk)
        return es;
    obj = T::cast(p);
    if (obj == nullptr) {
        p->close();
        return Tsrn::eNotThatKindOfClass;
    }
    return Tsrn::eOk;
}

// Brings an object that was turned into a proxy (or is erased) back: a no-op here
// that answers whether the object is usable.
Tsrn::ErrorStatus tsdbResurrectMeNow(const TsDbObjectId& id);
