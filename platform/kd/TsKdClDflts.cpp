#include "TsKdClDflts.h"

namespace {
TsKdClDflts& defaults()
{
    static TsKdClDflts d;
    return d;
}
KlvxCenterLineStd& standard()
{
    static KlvxCenterLineStd s;
    return s;
}
int gBlocked = 0;
} // namespace

const KlvxCenterLineStd* TsKdClDflts::getCenterLineStd() const { return &standard(); }

TsKdClDflts& TsKdClDflts::forView(const TsKdDwgView*) { return defaults(); }

void TsKdClDflts::reset()
{
    defaults() = TsKdClDflts();
    standard() = KlvxCenterLineStd();
}

bool TsKdStandard::getCenterLineStandard(const TsDbDatabase*, KlvxCenterLineStd& out)
{
    out = standard();
    return true;
}

void TsKdStandard::setCenterLineStandard(const KlvxCenterLineStd& s) { standard() = s; }

void TsKdCtrlineReactor::setBlockNotifications(int on) { gBlocked = on; }

int TsKdCtrlineReactor::blockNotifications() { return gBlocked; }
