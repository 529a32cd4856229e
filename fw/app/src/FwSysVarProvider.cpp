/*
 * Lets the host read and set the module's system variables, whose values live in a manager object
 * inside each drawing. ensureManager() finds, repairs or creates that object under a fixed key in
 * the named objects dictionary. getVar() and setVar() look the name up in the variable table and
 * then use the current drawing's manager; they do not create one, so ensureManager() has to run
 * first. A single provider object is registered with the host by install() and removed by
 * uninstall().
 */
#include "FwSysVarProvider.h"
#include "app/FwSysVars.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDictionary.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsImSysVarManager.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsUtil.h>

#include <cmath>

namespace {

// Owned here; null means no provider is installed.
FwSysVarProvider* gProvider = nullptr;

// The module's integer variables hold 16 bits, as the host's own do.
constexpr long kIntMin = -32768;
constexpr long kIntMax = 32767;

bool inIntRange(long v) { return v >= kIntMin && v <= kIntMax; }

// Accepts a value only if it fits a variable without loss: real 12.0 gives 12, while real 12.5 and
// long 40000 are refused. On false, value is left as it was.
bool integerOf(const resbuf* rb, int& value)
{
    switch (rb->restype) {
    case TSRT_SHORT:
        value = rb->resval.rint;
        return true;
    case TSRT_LONG:
        if (!inIntRange(rb->resval.rlong))
            return false;
        value = rb->resval.rlong;
        return true;
    case TSRT_REAL: {
        const double r = rb->resval.rreal; // NaN fails both tests
        // The range is tested before the cast, since converting a double that int cannot hold is
        // undefined. Infinity equals its own floor and is stopped by the range test.
        if (!(std::floor(r) == r && r >= kIntMin && r <= kIntMax))
            return false;
        value = static_cast<int>(r);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// A null id stands for no database, no readable dictionary or no entry under the key.
TsDbObjectId FwSysVarProvider::managerId(TsDbDatabase* db)
{
    TsDbObjectId id;
    TsDbDictionary* nod = nullptr;
    if (!db || db->getNamedObjectsDictionary(nod, TsDb::kForRead) != Tsrn::eOk)
        return id;
    if (nod->getAt(kFwSysVarMgrKey, id) != Tsrn::eOk)
        id.setNull();
    nod->close();
    return id;
}

// True only when the key has an entry but its object is missing or erased; a drawing with no entry
// at all is not counted as lost.
bool FwSysVarProvider::managerLost(TsDbDatabase* db)
{
    const TsDbObjectId id = managerId(db);
    const TsDbObject* obj = id.isNull() ? nullptr : tsmePeekObject(id);
    return !id.isNull() && (obj == nullptr || obj->isErased());
}

// Returns the manager's id, or null if there is none and none could be made. Repeated calls on one
// drawing find the existing manager.
TsDbObjectId FwSysVarProvider::ensureManager(TsDbDatabase* db)
{
    TsDbObjectId id = managerId(db);
    if (managerLost(db)) {
        // The entry of a manager left out of a damaged drawing takes a new one.
        TsDbDictionary* nod = nullptr;
        // db cannot be null here, because managerLost() is false for a null database.
        if (db->getNamedObjectsDictionary(nod, TsDb::kForWrite) == Tsrn::eOk) {
            TsDbObjectId old;
            nod->remove(kFwSysVarMgrKey, old);
            nod->close();
        }
        // A null id skips the branch for an existing manager and leads on to the creation below.
        id.setNull();
    }
    if (!id.isNull()) {
        DbRef<TsImSysVarManager> mgr(id, TsDb::kForRead);
        if (!mgr.isOpen())
            return TsDbObjectId(); // another object under the key: leave it alone
        // The manager is reopened for write only when variables are missing, so a drawing that is
        // up to date is only read. If that second open fails, the id is still returned and the old
        // variables remain usable.
        if (lacksNewerSystemVariables(*mgr.get())) {
            mgr.open(TsDb::kForWrite);
            if (mgr.isOpen())
                addMissingSystemVariables(*mgr.get(), false);
        }
        return id;
    }
    TsDbDictionary* nod = nullptr;
    if (!db || db->getNamedObjectsDictionary(nod, TsDb::kForWrite) != Tsrn::eOk)
        return id;
    auto* mgr = new TsImSysVarManager;
    registerSystemVariables(*mgr);
    // Once setAt() succeeds the database owns the manager, which is then closed and must not be
    // deleted. If it fails, the object still belongs to this function and is deleted.
    if (nod->setAt(kFwSysVarMgrKey, mgr, id) == Tsrn::eOk) {
        mgr->close();
    } else {
        delete mgr;
        id.setNull();
    }
    nod->close();
    return id;
}

bool FwSysVarProvider::hasVar(const char* name) const { return fwSysVarDef(name) != nullptr; }

// The type and value in rb are filled in only after a successful read, so they must not be used on
// TSRT_ERROR.
int FwSysVarProvider::getVar(const char* name, resbuf* rb) const
{
    const FwSysVarDef* def = fwSysVarDef(name);
    if (!def || !rb)
        return TSRT_ERROR;
    DbRef<TsImSysVarManager> mgr(managerId(tsrnCurrentDatabase()), TsDb::kForRead);
    if (!mgr.isOpen())
        return TSRT_ERROR;
    rb->rbnext = nullptr;
    switch (def->type) {
    case TsImSysVarManager::kInt: {
        int v = 0;
        // A value a damaged drawing brought in is not shown cut to 16 bits.
        if (mgr->readIntSysVar(def->name, v) != 0 || !inIntRange(v))
            return TSRT_ERROR;
        rb->restype = TSRT_SHORT;
        rb->resval.rint = static_cast<short>(v);
        return TSRT_NORM;
    }
    case TsImSysVarManager::kReal: {
        double v = 0.0;
        if (mgr->readRealSysVar(def->name, v) != 0)
            return TSRT_ERROR;
        rb->restype = TSRT_REAL;
        rb->resval.rreal = v;
        return TSRT_NORM;
    }
    case TsImSysVarManager::kStr: {
        std::string v;
        if (mgr->readStrSysVar(def->name, v) != 0)
            return TSRT_ERROR;
        rb->restype = TSRT_STR;
        // The text is copied because v ends with this block while the caller goes on using the
        // result.
        rb->resval.rstring = tsutNewString(v.c_str());
        return TSRT_NORM;
    }
    }
    return TSRT_ERROR;
}

// Works in two passes over the variable's type: the first checks and converts, the second writes.
// A refused value therefore leaves the drawing untouched.
int FwSysVarProvider::setVar(const char* name, const resbuf* rb)
{
    const FwSysVarDef* def = fwSysVarDef(name);
    if (!def || !rb)
        return TSRT_ERROR;
    // Check the value before the manager is opened for write (an undo record).
    int i = 0;
    double r = 0.0;
    switch (def->type) {
    case TsImSysVarManager::kInt:
        if (!integerOf(rb, i))
            return TSRT_ERROR;
        break;
    case TsImSysVarManager::kReal:
        // Whole numbers are accepted for a real variable, so short 5 is stored as 5.0.
        if (rb->restype == TSRT_REAL)
            r = rb->resval.rreal;
        else if (rb->restype == TSRT_SHORT)
            r = rb->resval.rint;
        else if (rb->restype == TSRT_LONG)
            r = rb->resval.rlong;
        else
            return TSRT_ERROR;
        // Infinity and NaN are refused before they can reach the drawing.
        if (!std::isfinite(r))
            return TSRT_ERROR;
        break;
    case TsImSysVarManager::kStr:
        if (rb->restype != TSRT_STR || !rb->resval.rstring)
            return TSRT_ERROR;
        break;
    }
    DbRef<TsImSysVarManager> mgr(managerId(tsrnCurrentDatabase()), TsDb::kForWrite);
    if (!mgr.isOpen())
        return TSRT_ERROR;
    int status = TSRT_ERROR;
    switch (def->type) {
    case TsImSysVarManager::kInt:
        status = mgr->writeIntSysVar(def->name, i);
        break;
    case TsImSysVarManager::kReal:
        status = mgr->writeRealSysVar(def->name, r);
        break;
    case TsImSysVarManager::kStr:
        status = mgr->writeStrSysVar(def->name, rb->resval.rstring);
        break;
    }
    // The manager reports success as 0, which is translated to the host's own code.
    return status == 0 ? TSRT_NORM : TSRT_ERROR;
}

// A second call does nothing, so the host never holds two providers from here.
void FwSysVarProvider::install()
{
    if (gProvider)
        return;
    gProvider = new FwSysVarProvider;
    TsRnSysVars::instance().addProvider(gProvider);
}

void FwSysVarProvider::uninstall()
{
    if (!gProvider)
        return;
    // The host must drop the pointer before the object is deleted. Clearing gProvider afterwards
    // allows a later install() and makes a repeated uninstall() harmless.
    TsRnSysVars::instance().removeProvider(gProvider);
    delete gProvider;
    gProvider = nullptr;
}
