/*
 * Supplies the base's filing calls, which succeed without touching the filer.
 */
#include "TsMeDbInfo.h"

TsMeDbInfo::~TsMeDbInfo() = default;

Tsrn::ErrorStatus TsMeDbInfo::dwgInFields(TsDbDwgFiler*) { return Tsrn::eOk; }
Tsrn::ErrorStatus TsMeDbInfo::dwgOutFields(TsDbDwgFiler*) const { return Tsrn::eOk; }
