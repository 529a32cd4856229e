/*
 * Gives the default answers of two protocols, one for a drawing's parameter manager and one for a
 * parameter scope. The classes do not call each other; they meet only through ids, since the scope
 * id that globalScope or partScope is meant to yield is what the scope methods take. Arguments are
 * not read and outputs are not written, so a caller must test the status before using an id, name
 * or list.
 */
#include "TsMeXParamMgr.h"
#include "TsMeStatus.h"

#include <tsdb/TsRxClass.h>

TSRX_NO_CONS_DEFINE_MEMBERS(TsMeXParamMgr, TsRxObject);
TSRX_NO_CONS_DEFINE_MEMBERS(TsMeXParamScope, TsRxObject);

TsMeXParamMgr::TsMeXParamMgr() = default;
TsMeXParamMgr::~TsMeXParamMgr() = default;
int TsMeXParamMgr::globalScope(const TsDbObjectId&, TsDbObjectId&) const { return TsMe::eNotSupported; }
// False is also the answer when the question is unsupported, so it does not prove that the scope
// belongs to a part.
bool TsMeXParamMgr::isGlobalScope(const TsDbObjectId&, const TsDbObjectId&) const { return false; }
int TsMeXParamMgr::partScope(const TsDbObjectId&, TsDbObjectId&) const { return TsMe::eNotSupported; }
int TsMeXParamMgr::partFromScope(const TsDbObjectId&, const TsDbObjectId&, TsDbObjectId&) const
{
    return TsMe::eNotSupported;
}
int TsMeXParamMgr::setLookupScope(const TsDbObjectId&, const TsDbObjectId&) const { return TsMe::eNotSupported; }
// The param argument stays unchanged, so an id left in it from an earlier lookup is not a match.
int TsMeXParamMgr::lookup(const TsDbObjectId&, const char*, const TsDbObjectId&, TsDbObjectId&) const
{
    return TsMe::eNotSupported;
}
bool TsMeXParamMgr::isTableDriven(const TsDbObjectId&) const { return false; }
int TsMeXParamMgr::table(const TsDbObjectId&, TsDbObjectId&) const { return TsMe::eNotSupported; }
int TsMeXParamMgr::attachTable(const TsDbObjectId&, const TsDbObjectId&) const { return TsMe::eNotSupported; }
int TsMeXParamMgr::detachTable(const TsDbObjectId&) const { return TsMe::eNotSupported; }
int TsMeXParamMgr::registUsedGlobalVariable(const TsDbObjectId&, const TsDbObjectId&) const
{
    return TsMe::eNotSupported;
}

TsMeXParamScope::TsMeXParamScope() = default;
TsMeXParamScope::~TsMeXParamScope() = default;
int TsMeXParamScope::add(const TsDbObjectId&, const TsDbObjectId&) const { return TsMe::eNotSupported; }
int TsMeXParamScope::deleteParam(const TsDbObjectId&, const TsDbObjectId&) const { return TsMe::eNotSupported; }
int TsMeXParamScope::getNextName(const TsDbObjectId&, std::string&) const { return TsMe::eNotSupported; }
int TsMeXParamScope::getNextGlobalName(const TsDbObjectId&, std::string&) const { return TsMe::eNotSupported; }
int TsMeXParamScope::getNextArrayName(const TsDbObjectId&, std::string&) const { return TsMe::eNotSupported; }
int TsMeXParamScope::lookup(const TsDbObjectId&, const char*, TsDbObjectId&) const { return TsMe::eNotSupported; }
// The list is not cleared; entries the caller already had in it remain after the refusal.
int TsMeXParamScope::listParams(const TsDbObjectId&, std::vector<TsDbObjectId>&, int, int) const
{
    return TsMe::eNotSupported;
}
// False here does not promise that listParams will find anything.
bool TsMeXParamScope::isScopeEmpty(const TsDbObjectId&) const { return false; }
int TsMeXParamScope::getMergedParams(const TsDbObjectId&, const TsDbObjectId&, const std::vector<TsDbObjectId>&,
                                     std::vector<TsDbObjectId>&, const std::string&, bool) const
{
    return TsMe::eNotSupported;
}
