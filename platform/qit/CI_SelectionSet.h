#pragma once
#include <qit/CI_Command.h>

#include <tsdb/TsDbObjectId.h>

#include <memory>
#include <string>
#include <vector>

class TsRxClass;
class TsDbEntity;
class CI_SelectionSet;

// Filter bits of a custom entity filter, beside the product family's types.
inline constexpr CI_Bitfield CI_FACE_SUBENT{0x10000};
inline constexpr CI_Bitfield CI_BLOCKED_ENT{0x20000};

// One object the user picked for a selection set: the top-level entity, the
// entity hit inside it (the same one for a plain pick), the block references
// that hold the hit (outermost first), the selection marker and the pick point.
class CI_Selection {
public:
    CI_Selection() = default;
    virtual ~CI_Selection() = default;
    virtual CI_Selection* copy() const { return new CI_Selection(*this); }
    // Nonzero keeps the pick; the base keeps every pick.
    virtual int verifyCB(CI_SelectionSet* set, int& keep);
    virtual void highlightCB(int on, CI_SelectionSet* set);

    TsDbObjectId entity;
    TsDbObjectId subEntity;
    std::vector<TsDbObjectId> containers;
    short marker = 0;
    double pickPoint[3] = {0, 0, 0};
    double pickVector[3] = {0, 0, -1};
};

// A field of a command that asks for objects. The entity types known to the
// toolkit's selection sets (a type bit of the product family, the run-time
// class of its entities and the factory of selection objects for them) are
// registered process-wide. A set asks for picks until one is verified (a
// refused pick shows the filter messages and asks again); Enter or cancel
// ends its input. Custom entity filters are recorded for the set's owner.
class CI_SelectionSet {
public:
    using SelectionFactory = void* (*)(TsDbEntity* entity);

    struct EntityType {
        int type = 0;
        const TsRxClass* cls = nullptr;
        SelectionFactory factory = nullptr;
    };

    CI_SelectionSet(const char* prompt, const char* name, int option1, int option2, CI_Bitfield types,
                    int methodConstraint, int multiple);
    CI_SelectionSet(const CI_SelectionSet&) = delete;
    CI_SelectionSet& operator=(const CI_SelectionSet&) = delete;
    virtual ~CI_SelectionSet();

    // The input moves on from this field: nonzero lets it.
    virtual int goingToNextCB() { return 1; }
    virtual void resetFilterStats() {}
    // Why picks were refused, for the command line.
    virtual void getFilterMessages(std::vector<std::string>& messages, int single);
    // A new selection object for a pick of the type (null: no type).
    virtual CI_Selection* newSelection(const EntityType* type);

    // Asks until a pick is kept: 1 kept, 0 Enter, cancel or no input left.
    int input();
    const std::string& prompt() const { return mPrompt; }
    const std::string& name() const { return mName; }
    CI_Bitfield types() const { return mTypes; }
    const std::vector<std::unique_ptr<CI_Selection>>& selections() const { return mSelections; }
    void highlightSelections(int on);
    void addCustomFilter(int type, const std::vector<CI_Bitfield>& filter) { mFilters.push_back({type, filter}); }
    const std::vector<std::pair<int, std::vector<CI_Bitfield>>>& customFilters() const { return mFilters; }
    void activateDynFeatSelection(int on) { mDynFeatSelection = on; }
    int dynFeatSelection() const { return mDynFeatSelection; }


    // Registers (or replaces) the class of a type. False for a null class or
    // factory.
    static bool registerEntityType(int type, const TsRxClass* cls, SelectionFactory factory);
    static bool unregisterEntityType(int type);
    static const EntityType* entityType(int type);
    static const std::vector<EntityType>& entityTypes();

private:
    std::string mPrompt;
    std::string mName;
    CI_Bitfield mTypes;
    std::vector<std::unique_ptr<CI_Selection>> mSelections;
    std::vector<std::pair<int, std::vector<CI_Bitfield>>> mFilters;
    int mDynFeatSelection = 0;
};
