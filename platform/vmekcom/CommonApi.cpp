/*
 * Tells an entity's kind by comparing names up its run-time class chain; because entityTypeName is
 * empty here, isEntityType answers 0 until a derived class supplies names.
 */
#include "CommonApi.h"

#include <tsdb/TsRxClass.h>
#include <tsdb/TsRxObject.h>

#include <cstring>

CommonApi::~CommonApi() = default;

int CommonApi::isEntityType(const TsRxObject* object, ComEntityType kind)
{
    const char* name = entityTypeName(kind);
    if (object == nullptr || name == nullptr || *name == '\0')
        return 0;
    for (const TsRxClass* cls = object->isA(); cls != nullptr; cls = cls->myParent()) {
        const char* dxf = cls->dxfName();
        if (std::strcmp(cls->name(), name) == 0 || (dxf != nullptr && std::strcmp(dxf, name) == 0))
            return 1;
    }
    return 0;
}

const char* CommonApi::entityTypeName(ComEntityType) { return ""; }
