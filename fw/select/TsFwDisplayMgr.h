#pragma once
// A part's work-feature display manager: the saved display groups of the
// part's work features. Every new part gets an empty one; it is filed (file
// and undo only) and erased with the part, and erases its groups with it.
#include "app/FwRxClass.h"

#include <tsme/DbRef.h>
#include <tsme/TsMeObject.h>

class TsFwDisplayGroup;

class TsFwDisplayMgr : public TsMeObject {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwDisplayMgr);

    TsFwDisplayMgr() = default;
    ~TsFwDisplayMgr() override;

    const DbRef<TsFwDisplayGroup>& group() const { return mGroup; }
    const DbRefTsMeValArray<TsFwDisplayGroup>& groups() const { return mGroups; }
    // The manager takes the group over (erased with it).
    void appendGroup(const DbRef<TsFwDisplayGroup>& group);

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    // Erasing (not while undoing or aborting) erases the groups, last first.
    Tsrn::ErrorStatus subErase(bool erasing) override;

private:
    DbRef<TsFwDisplayGroup> mGroup;
    DbRefTsMeValArray<TsFwDisplayGroup> mGroups;
};
