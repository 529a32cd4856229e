/*
 * Fallback answers for a service that overrides nothing: each operation refuses, and the interface
 * query also nulls its out pointer.
 */
#include "TsImService.h"
#include "TsMeStatus.h"

TSRX_NO_CONS_DEFINE_MEMBERS(TsImService, TsRxObject);

TsImService::~TsImService() = default;

int TsImService::attachAppReactor(TsImAppReactor*) { return TsMe::eNotSupported; }
int TsImService::removeAppReactor(TsImAppReactor*) { return TsMe::eNotSupported; }
int TsImService::internalApi(TsImInternalApi*& api)
{
    api = nullptr;
    return TsMe::eNotSupported;
}
