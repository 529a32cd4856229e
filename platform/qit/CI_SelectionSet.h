#pragma once
#include <vector>

class TsRxClass;
class TsDbEntity;

// Entity types known to the toolkit's selection sets: a type bit of the
// product family, the run-time class of its entities and the factory of
// selection objects for them.
class CI_SelectionSet {
public:
    using SelectionFactory = void* (*)(TsDbEntity* entity);

    struct EntityType {
        int type = 0;
        const TsRxClass* cls = nullptr;
        SelectionFactory factory = nullptr;
    };

    // Registers (or replaces) the class of a type. False for a null class or
    // factory.
    static bool registerEntityType(int type, const TsRxClass* cls, SelectionFactory factory);
    static bool unregisterEntityType(int type);
    static const EntityType* entityType(int type);
    static const std::vector<EntityType>& entityTypes();
};
