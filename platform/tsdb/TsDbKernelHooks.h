#pragma once
#include <tsdb/TsrnErrorStatus.h>

// The host's calls on kernel entities (kernel bodies filed in object records, modeller
// colours of faces and edges, history bulletins). The host database does not depend on
// the kernel: the kernel side installs these hooks when it loads. Without them the calls
// fail with eNotImplemented (or answer false), they never pretend to succeed.
class ENTITY;
class TsCmColor;
class TsDbDwgFiler;

struct TsDbKernelHooks {
    Tsrn::ErrorStatus (*saveEntity)(TsDbDwgFiler* filer, ENTITY* entity) = nullptr;
    Tsrn::ErrorStatus (*restoreEntity)(TsDbDwgFiler* filer, ENTITY*& entity) = nullptr;
    bool (*hasColor)(ENTITY* entity) = nullptr;
    bool (*getColor)(ENTITY* entity, TsCmColor& color) = nullptr;
    bool (*setColor)(ENTITY* entity, const TsCmColor& color, bool doSubents) = nullptr;
    bool (*removeColor)(ENTITY* entity) = nullptr;
    void (*deleteBulletins)() = nullptr;
};

void tsdbSetKernelHooks(const TsDbKernelHooks& hooks);
const TsDbKernelHooks& tsdbKernelHooks();

// Writes a kernel entity (a body with its attributes) into an object record.
Tsrn::ErrorStatus tsdbAcisSaveEntityToDwgFiler(TsDbDwgFiler* filer, ENTITY* entity);
// Reads one back; entity is null when the record holds none.
Tsrn::ErrorStatus tsdbAcisRestoreEntityFromDwgFiler(TsDbDwgFiler* filer, ENTITY*& entity);
// Kernel save format version the next filings use (0: the current one).
void tsdbSetAcisDwgVer(int version);
int tsdbAcisDwgVer();
// Whether the host deletes the kernel's history bulletins at the end of each command.
bool tsdbAcisGetDeleteBulletins();
void tsdbAcisSetDeleteBulletins(bool on);
Tsrn::ErrorStatus tsdbAcisDeleteModelerBulletins();

bool tsdbModelerHasColor(ENTITY* entity);
bool tsdbModelerGetColor(ENTITY* entity, TsCmColor& color);
bool tsdbModelerSetColor(ENTITY* entity, const TsCmColor& color, bool doSubents = true);
bool tsdbModelerRemoveColor(ENTITY* entity);
