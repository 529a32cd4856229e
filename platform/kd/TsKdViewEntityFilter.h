#pragma once
// The object that decides which model objects a drawing view shows and how picks
// made in the view map back to model space. The drawing manager asks it when a view
// is made (pre, create, post) and on each update; a modelling module derives its own
// kinds (the active-part filter, kind 0). The library's own kind is the selection
// filter (kind 2): the objects the person chose.
#include <tsdb/TsDbObject.h>
#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGeMatrix3d.h>

#include <vector>

class CI_Selection;
class TsDbFullSubentPath;
class TsFwPickList;
class TsGeLine3d;
class TsGePlane;

class TsKdViewEntityFilter : public TsDbObject {
    TSRX_DECLARE_MEMBERS(TsKdViewEntityFilter);

    // Filter kinds.
    enum Kind : int {
        kActivePart = 0,
        kSelection = 2
    };

    TsKdViewEntityFilter() = default;
    ~TsKdViewEntityFilter() override = default;

    virtual void preCreateViewEntities() {}
    // The objects a new view shows (appended).
    virtual void createViewEntities(std::vector<TsDbObjectId>& out);
    virtual void postCreateViewEntities() {}
    // The objects the view shows at an update (appended).
    virtual void updateViewEntities(std::vector<TsDbObjectId>& out) const;
    virtual int filterKind() const = 0;
    // Sets the objects shown; the engine's status: 0, or 1000 for a set refused.
    virtual int setViewEntities(const std::vector<TsDbObjectId>& in, std::vector<TsDbObjectId>& out);
    virtual bool adjustTransformRequired() const { return false; }
    // Model space to the coordinates the view works in.
    virtual TsGeMatrix3d adjustTransform() { return TsGeMatrix3d(); }
    virtual void adjustPlane(TsGePlane&) {}
    virtual void adjustAxis(TsGeLine3d&) {}
    virtual void pofRestructureKLV4(const TsDbObjectId&, const TsDbObjectId&) {}
    virtual void adjustPicklist(TsFwPickList&) {}
    virtual void adjustSelection(CI_Selection*&) {}
    virtual void adjustSubentPath(TsDbFullSubentPath&) {}
    virtual void setModelHasChanged(bool changed);
    virtual bool modelHasChanged() const { return mModelChanged; }
    // Pick tests: 1 valid, 0 not.
    virtual int validateFaceOrDatumPlane(const TsFwPickList&) const { return 0; }
    virtual int validateAxis(const TsFwPickList&) const { return 0; }
    virtual void list() const {}

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    bool mModelChanged = false;
};

// The objects the person chose for the view; an erased one is left out at updates.
class TsKdSelectViewEntFilter : public TsKdViewEntityFilter {
    TSRX_DECLARE_MEMBERS(TsKdSelectViewEntFilter);

    TsKdSelectViewEntFilter() = default;
    explicit TsKdSelectViewEntFilter(std::vector<TsDbObjectId> objects) : mObjects(std::move(objects)) {}

    void createViewEntities(std::vector<TsDbObjectId>& out) override;
    void updateViewEntities(std::vector<TsDbObjectId>& out) const override;
    int filterKind() const override { return kSelection; }
    // Any non-empty set of objects; 1000 for an empty one.
    int setViewEntities(const std::vector<TsDbObjectId>& in, std::vector<TsDbObjectId>& out) override;
    const std::vector<TsDbObjectId>& objects() const { return mObjects; }

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    std::vector<TsDbObjectId> mObjects;
};
