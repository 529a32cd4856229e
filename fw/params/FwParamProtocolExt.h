#pragma once
// Attaching the parameter protocols other modules reach by id. Each call makes
// its implementation and adds it to the class under the protocol: a
// TsFwXParam to TsFwParam for TsMeXParam, a TsFwXParamMgr to TsFwParamMgr for
// TsMeXParamMgr, a TsFwXParamScope to TsFwParamScope for TsMeXParamScope. It
// answers the attached object, which the caller removes and deletes at unload,
// or null (nothing made) when a class is not registered or already holds an
// extension under the protocol, which then stays.
class TsRxObject;

TsRxObject* registerParamProtocolExt();
TsRxObject* registerParamMgrProtocolExt();
TsRxObject* registerParamScopeProtocolExt();
