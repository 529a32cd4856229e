/*
 * Supplies defaults that do nothing, so a derived class overrides just the calls it has an answer
 * for.
 */
#include "TsKdDimensionXProtocol.h"

#include <tsdb/TsRxClass.h>

TSRX_NO_CONS_DEFINE_MEMBERS(TsKdDimensionXProtocol, TsRxObject);

void TsKdDimensionXProtocol::setDimViewDisplay(TsDbDimension*, int) {}

void TsKdDimensionXProtocol::refreshDimViewDisplay(TsDbDimension*) {}

void TsKdDimensionXProtocol::attachDimensionData(bool, TsDbObject*, const TsDbObjectId&, const TsDbObjectId&) {}
