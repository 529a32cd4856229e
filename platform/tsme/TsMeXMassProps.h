#pragma once
// The mass-properties protocol of the engine: volume, surface area, centroid
// and box of an object's solid at a density. Modules attach subclasses to their
// classes; an object of a class without one that holds a kernel body (solids,
// bodies, parts) is measured by the engine's own, through the body it shows.
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsRxObject.h>
#include <tsdb/entities/TsDbBodyHooks.h>

class TsDbObject;

class TsMeXMassProps : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsMeXMassProps);

    TsMeXMassProps();
    ~TsMeXMassProps() override;

    // eOk with the properties (volume and mass scale with the density, which
    // must be a positive finite number: eInvalidInput otherwise); eNotApplicable
    // for an object without a solid; the kernel's failure passed on.
    virtual Tsrn::ErrorStatus getMassProps(const TsDbObject* object, double density, TsDbBodyMassProps& out) const;

    // The extension of the object's class, else the engine's own for an object
    // holding a kernel body; null for anything else.
    static const TsMeXMassProps* x(const TsDbObject* object);
};
