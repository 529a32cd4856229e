#include "FwEraseRestore.h"

#include <tsdb/TsDbObject.h>
#include <tsme/TsMeQueues.h>

namespace FwDepId {

namespace {

// Brings the object to the given erased state once the command has ended.
void queueErasedState(const TsDbObjectId& id, bool erased)
{
    // The callback owns its copy of the id; the queue drops it after the run.
    processAtEndOfCommand([id, erased] {
        TsDbObject* object = nullptr;
        if (id.isNull() || tsdbOpenObject(object, id, TsDb::kForWrite, true) != Tsrn::eOk || object == nullptr)
            return;
        if (object->isErased() != erased)
            object->erase(erased);
        object->close();
    });
}

} // namespace

void queueSketchUpdate(const TsDbObjectId& id) { queueErasedState(id, false); }

void queueKeepErased(const TsDbObjectId& id) { queueErasedState(id, true); }

void queueObjectUpdate(const TsDbObject* object)
{
    if (object != nullptr)
        queueSketchUpdate(object->objectId());
}

void deferObjectUpdate(const TsDbObject* object)
{
    if (object != nullptr)
        pendingErasures().push_back(object->objectId());
}

std::vector<TsDbObjectId>& pendingErasures()
{
    static std::vector<TsDbObjectId> ids;
    return ids;
}

} // namespace FwDepId
