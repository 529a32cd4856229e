/*
 * Keeps the table of the module's system variables and the operations that run over it: lookup,
 * filling a manager with defaults, copying values between managers and bringing an older drawing's
 * manager up to date. A row's type selects both the default field that counts and the manager call
 * to use. A second table holds integer registry defaults, written only where no value is found.
 * Pointers handed out lead straight into these constant tables, so callers never free them.
 */
#include "FwSysVars.h"
#include "FwResources.h"

#include <tsme/TsMeRegistry.h>

#include <cstring>
#include <strings.h>

namespace {

using T = TsImSysVarManager;

// Only the default that matches the type is read; the other fields are fillers. KVSKANGTOL, a
// real, starts at 4.0 and its integer 0 is ignored.
const FwSysVarDef kSysVars[] = {
    {"KVCONDSPSZ", T::kInt, 5, 0.0, nullptr, 0},
    {"KVRULEMODE", T::kInt, 1, 0.0, nullptr, 0},
    {"KVSKMODE", T::kInt, 1, 0.0, nullptr, 0},
    {"KVDIMDISPMODE", T::kInt, 0, 0.0, nullptr, 0},
    {"KVSKANGTOL", T::kReal, 0, 4.0, nullptr, 0},
    {"KVSKSTYLE", T::kStr, 0, 0.0, "CONT*", 0},
    {"KVCMDDIM", T::kInt, 1, 0.0, nullptr, 0},
    {"KVCOMPSV", T::kInt, 1, 0.0, nullptr, 0},
    {"KVPARTSPFX", T::kStr, 0, 0.0, nullptr, 1401},
    {"KVTOOLBODYPFX", T::kStr, 0, 0.0, nullptr, 1408},
    {"KVDISPCON", T::kInt, 1, 0.0, nullptr, 0},
    {"KVCONDSP", T::kInt, 1, 0.0, nullptr, 0},
    {"KVRADDSPSZ", T::kInt, 25, 0.0, nullptr, 0},
};
constexpr int kSysVarCount = sizeof(kSysVars) / sizeof(kSysVars[0]);

// Added after the first release; older drawings may lack them.
const char* const kNewerSysVars[] = {"KVDISPCON", "KVPARTSPFX", "KVTOOLBODYPFX", "KVCONDSP"};

const FwRegistryDefault kRegistryDefaults[] = {
    {"KVLOPCHECK", 1}, {"KVLOFTCHECK", 1}, {"KVFEATCHECK", 56},
    {"KVSAVESPLINEAPPROX", 1}, {"KVDYNPAT", 1}, {"KVTRUEPAT", 1},
};
constexpr int kRegistryDefaultCount = sizeof(kRegistryDefaults) / sizeof(kRegistryDefaults[0]);

void addDefault(TsImSysVarManager& mgr, const FwSysVarDef& d, TsMeDatabaseContext* ctx)
{
    switch (d.type) {
    case T::kInt:
        mgr.addIntSysVar(d.name, d.intDefault, ctx);
        break;
    case T::kReal:
        mgr.addRealSysVar(d.name, d.realDefault, ctx);
        break;
    case T::kStr: {
        // A literal default wins over the resource: KVSKSTYLE takes "CONT*", while KVPARTSPFX has
        // a null literal and loads resource 1401.
        const std::string text = d.strDefault ? std::string(d.strDefault) : fwResourceText(d.resourceId);
        mgr.addStrSysVar(d.name, text.c_str(), ctx);
        break;
    }
    }
}

} // namespace

const FwSysVarDef* fwSysVarDefs(int* count)
{
    if (count)
        *count = kSysVarCount;
    return kSysVars;
}

const FwSysVarDef* fwSysVarDef(const char* name)
{
    if (!name)
        return nullptr;
    // The comparison ignores case, so "kvcondsp" finds KVCONDSP, and callers can go on with the
    // table's own spelling.
    for (const FwSysVarDef& d : kSysVars)
        if (strcasecmp(d.name, name) == 0)
            return &d;
    return nullptr;
}

void registerSystemVariables(TsImSysVarManager& mgr, TsMeDatabaseContext* ctx)
{
    for (const FwSysVarDef& d : kSysVars)
        addDefault(mgr, d, ctx);
}

void copySystemVariables(const TsImSysVarManager& source, TsImSysVarManager& target)
{
    // A variable that the source cannot read is skipped, so the target keeps whatever it had for
    // it.
    for (const FwSysVarDef& d : kSysVars) {
        switch (d.type) {
        case T::kInt: {
            int v = 0;
            if (source.readIntSysVar(d.name, v) == 0)
                target.writeIntSysVar(d.name, v);
            break;
        }
        case T::kReal: {
            double v = 0.0;
            if (source.readRealSysVar(d.name, v) == 0)
                target.writeRealSysVar(d.name, v);
            break;
        }
        case T::kStr: {
            std::string v;
            if (source.readStrSysVar(d.name, v) == 0)
                target.writeStrSysVar(d.name, v.c_str());
            break;
        }
        }
    }
}

bool lacksNewerSystemVariables(const TsImSysVarManager& mgr)
{
    for (const char* name : kNewerSysVars)
        if (!mgr.hasSysVar(name))
            return true;
    return false;
}

void addMissingSystemVariables(TsImSysVarManager& mgr, bool olderThan2000)
{
    // The lookup result is dereferenced unchecked, so each name in kNewerSysVars must also have a
    // row in kSysVars.
    for (const char* name : kNewerSysVars)
        if (!mgr.hasSysVar(name))
            addDefault(mgr, *fwSysVarDef(name), nullptr);
    // Unlike the loop above, this overwrites a value the drawing already has.
    if (olderThan2000)
        mgr.writeIntSysVar("KVCOMPSV", 1);
}

const FwRegistryDefault* fwRegistryDefaults(int* count)
{
    if (count)
        *count = kRegistryDefaultCount;
    return kRegistryDefaults;
}

void writeRegistryDefaults()
{
    TsMeRegistry settings = TsMeRegistry::kelvora();
    for (const FwRegistryDefault& d : kRegistryDefaults) {
        int existing = 0;
        // A setting that can be read is left alone, so a KVFEATCHECK already stored as 0 is not
        // put back to 56.
        if (!settings.get(d.name, existing))
            settings.set(d.name, d.value);
    }
}
