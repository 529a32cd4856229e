/*
 * Hangs the three parameter protocol implementations on their classes through one template, so the
 * rule for refusing an attachment is the same for each of them.
 */
#include "params/FwParamProtocolExt.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamScope.h"
#include "params/TsFwXParam.h"
#include "params/TsFwXParamMgr.h"
#include "params/TsFwXParamScope.h"

#include <tsdb/TsRxClass.h>

namespace {

template <class X>
TsRxObject* attachNew(TsRxClass* extended, TsRxClass* protocol)
{
    if (extended == nullptr || protocol == nullptr || extended->getX(protocol) != nullptr)
        return nullptr;
    // Made only after the checks have passed, so a refused call, such as a second registration,
    // leaves no object to free.
    TsRxObject* impl = new X;
    extended->addX(protocol, impl);
    return impl;
}

} // namespace

TsRxObject* registerParamProtocolExt() { return attachNew<TsFwXParam>(TsFwParam::desc(), TsMeXParam::desc()); }

TsRxObject* registerParamMgrProtocolExt()
{
    return attachNew<TsFwXParamMgr>(TsFwParamMgr::desc(), TsMeXParamMgr::desc());
}

TsRxObject* registerParamScopeProtocolExt()
{
    return attachNew<TsFwXParamScope>(TsFwParamScope::desc(), TsMeXParamScope::desc());
}
