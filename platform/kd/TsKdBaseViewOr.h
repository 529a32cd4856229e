#pragma once
// How a base view is turned toward the model. A view orientation keeps the
// matrix whose columns are the view's x, y and z axes (z toward the viewer) and
// whose translation is its origin, and is asked to follow the model
// (update). A base-view orientation adds what the library worked it out from: a
// plane definition, an axis definition and which of four ways the axis lies on
// the sheet; a person may turn it (setAxisDirection) or look from the plane's
// other side (reversePlaneNormal). Modules derive orientations of their own.
#include <tsdb/TsDbObject.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <cstdint>

class TsKdViewOrientation : public TsDbObject {
    TSRX_DECLARE_MEMBERS(TsKdViewOrientation);

    TsGeMatrix3d orientation() const { return mMatrix; }
    // False (nothing changed) for a matrix with entries that are not finite.
    bool setOrientation(const TsGeMatrix3d& m);
    // The model changed: the library's own orientations stay as they are.
    virtual bool update(const TsDbObjectId& view);
    // The plane the view looks square at: the matrix's origin and z axis.
    virtual void getPlane(TsGePoint3d& point, TsGeVector3d& normal) const;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    // For derived orientations that compute it (no undo of their own).
    TsGeMatrix3d& matrix() { return mMatrix; }

private:
    TsGeMatrix3d mMatrix;
};

class TsKdBaseViewOr : public TsKdViewOrientation {
    TSRX_DECLARE_MEMBERS(TsKdBaseViewOr);

    enum AxisDir : std::uint8_t {
        kAxisDir0 = 0,
        kAxisDir1 = 1,
        kAxisDir2 = 2,
        kAxisDir3 = 3
    };

    TsKdBaseViewOr() = default;
    TsKdBaseViewOr(const TsDbObjectId& planeDef, const TsDbObjectId& axisDef, AxisDir dir)
        : mPlaneDef(planeDef), mAxisDef(axisDef), mAxisDir(dir)
    {}

    TsDbObjectId getPlaneDef() const { return mPlaneDef; }
    TsDbObjectId getAxisDef() const { return mAxisDef; }
    AxisDir axisDirection() const { return mAxisDir; }
    bool planeNormalReversed() const { return mReversed; }
    // The person turns the view a quarter at a time, or looks from behind the plane
    // (the matrix turned half round about its y axis).
    virtual void setAxisDirection(AxisDir dir);
    virtual void reversePlaneNormal();
    // Lets go of the definitions (an orientation handing them to another).
    void clearRefs();

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    // While a derived orientation is being built (no undo).
    void setDefinitions(const TsDbObjectId& planeDef, const TsDbObjectId& axisDef, AxisDir dir);

private:
    TsDbObjectId mPlaneDef, mAxisDef;
    AxisDir mAxisDir = kAxisDir0;
    bool mReversed = false;
};
