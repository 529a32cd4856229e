#pragma once
// The host's editor reactor: notifications about commands, drawings, deep clone,
// insert, wblock, save and external references, sent to every attached reactor.
#include <tsdb/TsrnErrorStatus.h>

#include <cstddef>
#include <vector>

class TsDbDatabase;
class TsDbIdMapping;
class TsDbObjectId;
class TsGeMatrix3d;
class TsGePoint3d;
class ITransmittalFile;
class ITransmittalOperation;

class TsEditorReactor {
public:
    virtual ~TsEditorReactor() = default;

    // Commands (the global command name).
    virtual void commandWillStart(const char* cmdStr) {}
    virtual void commandEnded(const char* cmdStr) {}
    virtual void commandCancelled(const char* cmdStr) {}
    virtual void commandFailed(const char* cmdStr) {}
    virtual void commandRejected(const char* cmdStr) {}
    virtual void unknownCommand(const char* cmdStr) {}

    // Script expressions.
    virtual void scriptWillStart(const char* expr) {}
    virtual void scriptEnded(const char* expr) {}
    virtual void scriptCancelled(const char* expr) {}

    // Drawings.
    virtual void beginDwgOpen(const char* fileName) {}
    virtual void endDwgOpen(const char* fileName) {}
    virtual void dwgFileOpened(TsDbDatabase* db, const char* fileName) {}
    virtual void openComplete(TsDbDatabase* db) {}
    virtual void databaseConstructed(TsDbDatabase* db) {}
    virtual void databaseToBeDestroyed(TsDbDatabase* db) {}
    virtual void beginSave(TsDbDatabase* db, const char* fileName, int flag) {}
    virtual void saveComplete(TsDbDatabase* db, const char* fileName) {}
    virtual void abortSave(TsDbDatabase* db) {}
    virtual void downgradeSave(TsDbDatabase* db) {}
    virtual void beginDxfOut(TsDbDatabase* db) {}
    virtual void dxfOutComplete(TsDbDatabase* db) {}

    // Insert.
    virtual void beginInsert(TsDbDatabase* to, const char* blockName, TsDbDatabase* from) {}
    virtual void beginInsert(TsDbDatabase* to, const TsGeMatrix3d& xform, TsDbDatabase* from) {}
    virtual void otherInsert(TsDbDatabase* to, TsDbIdMapping& idMap, TsDbDatabase* from) {}
    virtual void abortInsert(TsDbDatabase* to) {}
    virtual void endInsert(TsDbDatabase* to) {}

    // Wblock.
    virtual void wblockNotice(TsDbDatabase* db) {}
    virtual void beginWblock(TsDbDatabase* to, TsDbDatabase* from) {}
    virtual void beginWblock(TsDbDatabase* to, TsDbDatabase* from, const TsGePoint3d& insertionPoint) {}
    virtual void beginWblock(TsDbDatabase* to, TsDbDatabase* from, const TsDbObjectId& blockId) {}
    virtual void otherWblock(TsDbDatabase* to, TsDbIdMapping& idMap, TsDbDatabase* from) {}
    virtual void abortWblock(TsDbDatabase* to) {}
    virtual void endWblock(TsDbDatabase* to) {}
    virtual void beginWblockObjects(TsDbDatabase* from, TsDbIdMapping& idMap) {}

    // Deep clone.
    virtual void beginDeepClone(TsDbDatabase* to, TsDbIdMapping& idMap) {}
    virtual void beginDeepCloneXlation(TsDbIdMapping& idMap, Tsrn::ErrorStatus* status) {}
    virtual void abortDeepClone(TsDbIdMapping& idMap) {}
    virtual void endDeepClone(TsDbIdMapping& idMap) {}

    // External-reference subcommands (activity: 0 start, 2/3 item, 4 end, 6 abort).
    virtual void xrefSubcommandBindItem(TsDbDatabase* host, int activity, const TsDbObjectId& blockId) {}
    virtual void xrefSubcommandAttachItem(TsDbDatabase* host, int activity, const char* path) {}
    virtual void xrefSubcommandOverlayItem(TsDbDatabase* host, int activity, const char* path) {}
    virtual void xrefSubcommandDetachItem(TsDbDatabase* host, int activity, const TsDbObjectId& blockId) {}
    virtual void xrefSubcommandPathItem(int activity, const TsDbObjectId& blockId, const char* newPath) {}
    virtual void xrefSubcommandReloadItem(TsDbDatabase* host, int activity, const TsDbObjectId& blockId) {}
    virtual void xrefSubcommandUnloadItem(TsDbDatabase* host, int activity, const TsDbObjectId& blockId) {}

    // System variables.
    virtual void sysVarWillChange(const char* varName) {}
    virtual void sysVarChanged(const char* varName, bool success) {}

    // Modes and pick-first set.
    virtual void pickfirstModified() {}
    virtual void undoSubcommandAuditEnable(bool enable) {}

    // Files transmittal (PACK): the start of an operation, each file added to its
    // set (a reactor may add the files that one depends on), the end.
    virtual void beginTransmittal(ITransmittalOperation* operation) {}
    virtual void fileAddedToTransmittal(ITransmittalFile* file, ITransmittalOperation* operation) {}
    virtual void endTransmittal(ITransmittalOperation* operation) {}
};

// The host's editor: holds the attached editor reactors and sends them notifications.
// A reactor may detach itself (or others) while a notification is sent.
class TsEditor {
public:
    static TsEditor& instance();

    void addReactor(TsEditorReactor* reactor);
    void removeReactor(TsEditorReactor* reactor);
    bool hasReactor(const TsEditorReactor* reactor) const;
    size_t reactorCount() const { return mReactors.size(); }

    // Calls f on every reactor attached now and still attached when its turn comes.
    template <typename F> void notify(F f)
    {
        std::vector<TsEditorReactor*> copy = mReactors;
        for (TsEditorReactor* r : copy)
            if (hasReactor(r))
                f(r);
    }

    void notifySysVarWillChange(const char* name)
    {
        notify([&](TsEditorReactor* r) { r->sysVarWillChange(name); });
    }
    void notifySysVarChanged(const char* name, bool success)
    {
        notify([&](TsEditorReactor* r) { r->sysVarChanged(name, success); });
    }

    // Veto flag: a reactor sets it inside beginSave to refuse that save (the host then
    // sends abortSave and writes nothing). The host clears it before asking.
    void setVetoFlag(int flag) { mVeto = flag; }
    int vetoFlag() const { return mVeto; }

    // Host-side: runs a save of db to fileName through save(), announcing it with
    // beginSave first (flag given to the reactors). Returns false without calling save
    // when a reactor vetoed; abortSave is sent when save() fails or was vetoed.
    template <typename SaveFn> bool announceSave(TsDbDatabase* db, const char* fileName, int flag, SaveFn save)
    {
        mVeto = 0;
        notify([&](TsEditorReactor* r) { r->beginSave(db, fileName, flag); });
        if (mVeto != 0) {
            mVeto = 0;
            notify([&](TsEditorReactor* r) { r->abortSave(db); });
            return false;
        }
        mAnnounced = true;
        const bool ok = save();
        mAnnounced = false;
        if (!ok)
            notify([&](TsEditorReactor* r) { r->abortSave(db); });
        return ok;
    }
    // True while a save announced by announceSave runs (its own beginSave is not sent
    // again by the database).
    bool saveAnnounced() const { return mAnnounced; }

private:
    std::vector<TsEditorReactor*> mReactors;
    int mVeto = 0;
    bool mAnnounced = false;
};

// The editor, as the host's global accessor.
inline TsEditor* tsedEditor() { return &TsEditor::instance(); }
