#include "TsMeDocInfo.h"

TsMeDocInfo::~TsMeDocInfo() = default;

bool TsMeDocInfo::hasLegacyData(TsDbDatabase*) { return false; }
