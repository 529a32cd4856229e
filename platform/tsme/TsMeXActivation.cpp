/*
 * Supplies the protocol's default answers: each operation ignores its arguments and returns
 * eNotSupported, so a derived class overrides only what it can do.
 */
#include "TsMeXActivation.h"

#include <tsdb/TsRxClass.h>

TSRX_NO_CONS_DEFINE_MEMBERS(TsMeXActivation, TsRxObject);

TsMeXActivation::TsMeXActivation() = default;
TsMeXActivation::~TsMeXActivation() = default;

TsMe::Status TsMeXActivation::blank(const TsDbObjectId&) { return TsMe::eNotSupported; }
TsMe::Status TsMeXActivation::unblank(const TsDbObjectId&) { return TsMe::eNotSupported; }
TsMe::Status TsMeXActivation::makeActive(const TsDbObjectId&, const TsGeMatrix3d&, const TsDbObjectId&, int)
{
    return TsMe::eNotSupported;
}
