/*
 * Measures an object's solid through a hook on its kernel body, and finds the extension that does
 * the measuring. Callers first get an extension from x, then call getMassProps on it.
 */
#include "TsMeXMassProps.h"

#include <tsdb/TsDbObject.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbModelerEntity.h>

#include <cmath>

TSRX_NO_CONS_DEFINE_MEMBERS(TsMeXMassProps, TsRxObject);

TsMeXMassProps::TsMeXMassProps() = default;
TsMeXMassProps::~TsMeXMassProps() = default;

Tsrn::ErrorStatus TsMeXMassProps::getMassProps(const TsDbObject* object, double density, TsDbBodyMassProps& out) const
{
    // Reset before the checks, so an early refusal leaves default values instead of the caller's
    // old ones.
    out = TsDbBodyMassProps();
    // NaN compares false with 0.0, so only the isfinite test catches it.
    if (!std::isfinite(density) || density <= 0.0)
        return Tsrn::eInvalidInput;
    const auto* modeler = dynamic_cast<const TsDbModelerEntity*>(object);
    ENTITY* body = modeler != nullptr ? modeler->body() : nullptr;
    if (body == nullptr)
        return Tsrn::eNotApplicable;
    if (tsdbBodyHooks().massProperties == nullptr)
        return Tsrn::eNotImplemented;
    const Tsrn::ErrorStatus es = tsdbBodyHooks().massProperties(body, out);
    if (es != Tsrn::eOk)
        return es;
    out.volume *= density;
    return Tsrn::eOk;
}

const TsMeXMassProps* TsMeXMassProps::x(const TsDbObject* object)
{
    if (object == nullptr)
        return nullptr;
    if (const auto* ext = TsMeXMassProps::cast(object->isA()->queryX(TsMeXMassProps::desc())))
        return ext;
    // Built once on first use and shared, so callers must not delete it.
    static const TsMeXMassProps engineOwn;
    return dynamic_cast<const TsDbModelerEntity*>(object) != nullptr ? &engineOwn : nullptr;
}
