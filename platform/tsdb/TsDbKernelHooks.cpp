/*
 * Passes the host's calls on kernel entities through a process-wide table of function pointers and
 * keeps two settings beside it. The table starts out all null, and each call tests its own
 * pointer, so a partly filled table is allowed.
 */
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbKernelHooks.h>

namespace {
TsDbKernelHooks g_hooks;
int g_acisDwgVer = 0;
bool g_deleteBulletins = true;
} // namespace

// The whole table is copied in: a hook left null in the new one is switched off even if it was set
// before.
void tsdbSetKernelHooks(const TsDbKernelHooks& hooks) { g_hooks = hooks; }
const TsDbKernelHooks& tsdbKernelHooks() { return g_hooks; }

Tsrn::ErrorStatus tsdbAcisSaveEntityToDwgFiler(TsDbDwgFiler* filer, ENTITY* entity)
{
    if (filer == nullptr)
        return Tsrn::eInvalidInput;
    if (g_hooks.saveEntity == nullptr)
        return Tsrn::eNotImplemented;
    return g_hooks.saveEntity(filer, entity);
}

Tsrn::ErrorStatus tsdbAcisRestoreEntityFromDwgFiler(TsDbDwgFiler* filer, ENTITY*& entity)
{
    // Cleared ahead of the checks, so that a refusal here leaves a null entity and not the
    // caller's old pointer.
    entity = nullptr;
    if (filer == nullptr)
        return Tsrn::eInvalidInput;
    if (g_hooks.restoreEntity == nullptr)
        return Tsrn::eNotImplemented;
    return g_hooks.restoreEntity(filer, entity);
}

void tsdbSetAcisDwgVer(int version) { g_acisDwgVer = version; }
int tsdbAcisDwgVer() { return g_acisDwgVer; }
bool tsdbAcisGetDeleteBulletins() { return g_deleteBulletins; }
void tsdbAcisSetDeleteBulletins(bool on) { g_deleteBulletins = on; }

Tsrn::ErrorStatus tsdbAcisDeleteModelerBulletins()
{
    if (g_hooks.deleteBulletins == nullptr)
        return Tsrn::eNotImplemented;
    g_hooks.deleteBulletins();
    return Tsrn::eOk;
}

// A null entity is answered with false here and does not reach the hook.
bool tsdbModelerHasColor(ENTITY* e) { return e != nullptr && g_hooks.hasColor != nullptr && g_hooks.hasColor(e); }

bool tsdbModelerGetColor(ENTITY* e, TsCmColor& c)
{
    return e != nullptr && g_hooks.getColor != nullptr && g_hooks.getColor(e, c);
}

bool tsdbModelerSetColor(ENTITY* e, const TsCmColor& c, bool doSubents)
{
    return e != nullptr && g_hooks.setColor != nullptr && g_hooks.setColor(e, c, doSubents);
}

bool tsdbModelerRemoveColor(ENTITY* e) { return e != nullptr && g_hooks.removeColor != nullptr && g_hooks.removeColor(e); }
