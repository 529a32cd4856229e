#include "FwEraseRestore.h"

#include <tsdb/TsDbObject.h>
#include <tsme/TsMeQueues.h>

namespace FwDepId {

void queueSketchUpdate(const TsDbObjectId& id)
{
    // The callback owns its copy of the id; the queue drops it after the run.
    processAtEndOfCommand([id] {
        TsDbObject* object = nullptr;
        if (id.isNull() || tsdbOpenObject(object, id, TsDb::kForWrite, true) != Tsrn::eOk || object == nullptr)
            return;
        if (object->isErased())
            object->erase(false);
        object->close();
    });
}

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
