#pragma once
#include <tsdb/TsDbObject.h>

#include <string>
#include <vector>

class TsDbAuditInfo;
class TsDbDatabase;
class TsMeAuditContext;
class TsMeScope;

// Where a new engine object goes: a database, the naming scope inside it, and
// whether the object is persistent (filed with the drawing). An owner id may be
// given for objects that belong to a container.
class TsMeDatabaseContext {
public:
    TsMeDatabaseContext() = default;
    TsMeDatabaseContext(TsDbDatabase* db, const TsDbObjectId& ownerId) : mDb(db), mOwnerId(ownerId) {}
    TsMeDatabaseContext(TsDbDatabase* db, TsMeScope* scope, int persistence)
        : mDb(db), mScope(scope), mPersistence(persistence) {}
    virtual ~TsMeDatabaseContext() = default;
    TsMeDatabaseContext(const TsMeDatabaseContext&) = default;
    TsMeDatabaseContext& operator=(const TsMeDatabaseContext&) = default;

    TsDbDatabase* database() const { return mDb; }
    const TsDbObjectId& ownerId() const { return mOwnerId; }
    // Null means the default scope.
    TsMeScope* scope() const { return mScope; }
    int persistence() const { return mPersistence; }

private:
    TsDbDatabase* mDb = nullptr;
    TsDbObjectId mOwnerId;
    TsMeScope* mScope = nullptr;
    int mPersistence = 1;
};

// What an audit found: one line per problem, and how many it mended.
struct TsMeAuditReport {
    std::vector<std::string> problems;
    int fixed = 0;
    void report(std::string text) { problems.push_back(std::move(text)); }
};

// Persistent-object base of the engine library.
class TsMeObject : public TsDbObject {
    TSRX_DECLARE_MEMBERS(TsMeObject);

    TsMeObject();
    ~TsMeObject() override;

    // Adds this new object to the context's database, owned by the context's
    // owner. The object is open for write afterwards (the caller closes it).
    Tsrn::ErrorStatus addToDatabase(const TsMeDatabaseContext& ctx);
    Tsrn::ErrorStatus addToDatabase(const TsMeDatabaseContext& ctx, TsDbObjectId& id);
    // The same for callers that pass contexts around by pointer (derived
    // contexts carry more, and derived objects read it): answers this object,
    // or null when it could not be added.
    virtual TsMeObject* addToDatabase(TsMeDatabaseContext* ctx);
    // Adds this object to `db` (null: the working database) with no owner. The
    // first argument is the persistence of the object; every object the
    // stand-in adds is filed, so it is only checked to be 0 or 1.
    TsMeObject* addToDatabase(int persistence, TsDbDatabase* db);

    // The scope the object belongs to: the one it was added to its database
    // in, else its drawing's (TsMeDatabase::getScope); null for the default
    // scope and for an object in no database.
    TsMeScope* scope() const { return mScope; }

    // An object read from its drawing's file, cloned into a drawing or brought
    // back by undo that is in no scope joins its drawing's (unless it was
    // added in the default scope).
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;

    // Records undo for the object before a change (it must be open for write).
    void backup();

    // Checks the object's own consistency; with fix set, mends what it can.
    // Answers the number of problems found. The base finds none.
    virtual int doAudit(TsMeAuditReport& report, bool fix);

    // The engine's object audit. An object asks for it while the drawing's
    // audit prepares (its preAudit calls doAudit()); the drawing's audit then
    // calls audit(context) once, with the fix flag it was given, and hands on
    // what the context counted and described. 1 when the object is valid; the
    // base is.
    void doAudit() { mAuditRequested = true; }
    bool auditRequested() const { return mAuditRequested; }
    virtual int audit(TsMeAuditContext& context);
    // The drawing's audit of an engine object: the engine audit when asked for.
    void audit(TsDbAuditInfo* info) override;

    // Once the drawing holding the object has been read and its document set
    // up: repairs and upgrades that need the whole drawing. The engine calls
    // it for every engine object of the drawing, open for write, in id order;
    // the base does nothing.
    virtual void postRestore();

private:
    // Joins the drawing's scope when in none.
    void joinDrawingScope();

    TsMeScope* mScope = nullptr;
    bool mInDefaultScope = false;
    bool mAuditRequested = false;
};

// Runs the post-restore step of every engine object of a drawing just read.
// What it changes is part of the drawing as opened: no undo is recorded and
// the drawing's modified flag stays as it was.
void tsmePostRestoreDatabase(TsDbDatabase* db);
