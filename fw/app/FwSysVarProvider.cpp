/*
 * Serves system variables to the host by name. The definition that fwSysVarDef finds gives a
 * variable's type, and that type decides which manager call reads or writes it and how the value
 * passes to or from a resbuf. Values live in one TsImSysVarManager per drawing, in a map keyed by
 * the host's current drawing pointer, and currentManager fills a new manager on first use.
 * uninstall detaches the provider before destroying it and the managers.
 */
#include "FwSysVarProvider.h"
#include "FwHostCalls.h"
#include "FwSysVars.h"

#include <tsme/TsImSysVarManager.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>

namespace {

// Until the application object holds each drawing's manager, the managers are
// kept here by drawing.
std::map<const void*, std::unique_ptr<TsImSysVarManager>>& managers()
{
    static std::map<const void*, std::unique_ptr<TsImSysVarManager>> byDrawing;
    return byDrawing;
}

FwSysVarProvider* gProvider = nullptr;

bool integerOf(const resbuf* rb, int& value)
{
    switch (rb->restype) {
    case TSRT_SHORT:
        value = rb->resval.rint;
        return true;
    case TSRT_LONG:
        value = rb->resval.rlong;
        return true;
    case TSRT_REAL:
        // NaN fails the first test, being unequal to itself, and infinity fails the second, so the
        // cast below only meets values an int can hold: 3.0 passes, 3.5 does not.
        if (std::floor(rb->resval.rreal) != rb->resval.rreal || std::fabs(rb->resval.rreal) > 2147483647.0)
            return false;
        value = static_cast<int>(rb->resval.rreal);
        return true;
    default:
        return false;
    }
}

} // namespace

TsImSysVarManager* FwSysVarProvider::currentManager()
{
    const void* drawing = FwHostCalls::currentDrawing();
    // Indexing inserts an empty slot for a drawing not seen before, which the test below then
    // fills.
    auto& slot = managers()[drawing];
    if (!slot) {
        slot = std::make_unique<TsImSysVarManager>();
        registerSystemVariables(*slot);
    }
    return slot.get();
}

// Pointers got earlier from currentManager for this drawing dangle afterwards; the next call
// builds a new manager with the defaults.
void FwSysVarProvider::forgetCurrentDrawing() { managers().erase(FwHostCalls::currentDrawing()); }

void FwSysVarProvider::clearManagers() { managers().clear(); }

bool FwSysVarProvider::hasVar(const char* name) const { return fwSysVarDef(name) != nullptr; }

int FwSysVarProvider::getVar(const char* name, resbuf* rb) const
{
    const FwSysVarDef* def = fwSysVarDef(name);
    TsImSysVarManager* mgr = currentManager();
    if (!def || !rb || !mgr)
        return TSRT_ERROR;
    rb->rbnext = nullptr;
    switch (def->type) {
    case TsImSysVarManager::kInt: {
        int v = 0;
        if (mgr->readIntSysVar(def->name, v) != 0)
            return TSRT_ERROR;
        rb->restype = TSRT_SHORT;
        // setVar admits only -32768 to 32767, so a value stored through it survives this
        // narrowing.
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
        // v ends with this block, so the resbuf needs a string of its own.
        rb->resval.rstring = tsutNewString(v.c_str());
        return TSRT_NORM;
    }
    }
    return TSRT_ERROR;
}

int FwSysVarProvider::setVar(const char* name, const resbuf* rb)
{
    const FwSysVarDef* def = fwSysVarDef(name);
    TsImSysVarManager* mgr = currentManager();
    if (!def || !rb || !mgr)
        return TSRT_ERROR;
    switch (def->type) {
    case TsImSysVarManager::kInt: {
        int v = 0;
        // The range is checked after conversion: a TSRT_LONG of 40000 converts but is refused,
        // while a real 12.0 is stored as 12.
        if (!integerOf(rb, v) || v < -32768 || v > 32767)
            return TSRT_ERROR;
        return mgr->writeIntSysVar(def->name, v) == 0 ? TSRT_NORM : TSRT_ERROR;
    }
    case TsImSysVarManager::kReal: {
        double v = 0.0;
        if (rb->restype == TSRT_REAL)
            v = rb->resval.rreal;
        else if (rb->restype == TSRT_SHORT)
            v = rb->resval.rint;
        else if (rb->restype == TSRT_LONG)
            v = rb->resval.rlong;
        else
            return TSRT_ERROR;
        if (!std::isfinite(v))
            return TSRT_ERROR;
        return mgr->writeRealSysVar(def->name, v) == 0 ? TSRT_NORM : TSRT_ERROR;
    }
    case TsImSysVarManager::kStr:
        if (rb->restype != TSRT_STR || !rb->resval.rstring)
            return TSRT_ERROR;
        return mgr->writeStrSysVar(def->name, rb->resval.rstring) == 0 ? TSRT_NORM : TSRT_ERROR;
    }
    return TSRT_ERROR;
}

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
    // The host must drop its pointer before the object is deleted. Clearing gProvider afterwards
    // lets install run again.
    TsRnSysVars::instance().removeProvider(gProvider);
    delete gProvider;
    gProvider = nullptr;
    clearManagers();
}
