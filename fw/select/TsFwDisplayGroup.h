#pragma once
// A saved work-plane display group of a part: a name and the saved display
// states of its items. The part's display manager owns its groups and a group
// owns its items: erasing the group erases them. Nothing applies a group; it is
// filed, erased and replicated with its part.
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"

#include <tsme/DbRef.h>
#include <tsme/TsMeObject.h>

#include <string>

class TsFwDisplayState;
class TsMeDatabaseContext;

class TsFwDisplayGroup : public TsMeObject {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwDisplayGroup);

    TsFwDisplayGroup() = default;
    ~TsFwDisplayGroup() override;

    const std::string& name() const { return mName; }
    void setName(const std::string& name);
    const DbRefTsMeValArray<TsFwDisplayState>& states() const { return mStates; }
    // The group takes the item over (erased with it).
    void appendState(const DbRef<TsFwDisplayState>& state);

    // A new group of the same name in the context's database (the working
    // database without one), holding replicas of the items in order; `out`
    // refers to it. Stops after the first item that fails (its replica is kept)
    // and answers that item's status; 0 for a group without items.
    Fw::Status replicate(DbRef<TsFwDisplayGroup>& out, TsMeDatabaseContext* context) const;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    // Erasing (not while undoing or aborting) erases the items, last first.
    Tsrn::ErrorStatus subErase(bool erasing) override;

private:
    DbRefTsMeValArray<TsFwDisplayState> mStates;
    std::string mName;
};
