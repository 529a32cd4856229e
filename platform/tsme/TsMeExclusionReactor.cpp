/*
 * Supplies the class registration and empty bodies for the five notifications, so that a client
 * overrides just the ones it reacts to and the rest pass without effect.
 */
#include "TsMeExclusionReactor.h"

#include <tsdb/TsRxClass.h>

TSRX_NO_CONS_DEFINE_MEMBERS(TsMeExclusionReactor, TsMeObject);

TsMeExclusionReactor::TsMeExclusionReactor() = default;
TsMeExclusionReactor::~TsMeExclusionReactor() = default;

void TsMeExclusionReactor::orphaned(const TsDbObjectId&) {}
void TsMeExclusionReactor::versioned(const TsDbObjectId&) {}
void TsMeExclusionReactor::unversioned(const TsDbObjectId&) {}
void TsMeExclusionReactor::suppressed(const TsDbObjectId&) {}
void TsMeExclusionReactor::unsuppressed(const TsDbObjectId&) {}
