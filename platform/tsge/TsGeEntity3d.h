/*
 * Gives geometric entities one interface for kind tests, copying, transforming and point tests;
 * the virtual destructor lets a copy be deleted through a base pointer.
 */
#pragma once
#include <tsge/TsGeGbl.h>
#include <tsge/TsGeMatrix3d.h>

// Base of every 3D geometric entity (curves, planes).
class TsGeEntity3d {
public:
    virtual ~TsGeEntity3d() = default;
    virtual TsGe::EntityId type() const = 0;
    virtual bool isKindOf(TsGe::EntityId id) const { return id == TsGe::kEntity3d; }
    virtual TsGeEntity3d* copy() const = 0;
    virtual TsGeEntity3d& transformBy(const TsGeMatrix3d& m) = 0;
    virtual bool isOn(const TsGePoint3d& p, const TsGeTol& tol = TsGeContext::gTol) const = 0;
};
