/*
 * Copies the chamfer input and checks the texts its kind uses, stopping at the first one refused.
 */
#include "feature/localmod/FwChamferInput.h"

#include "feature/localmod/FwBlendSize.h"

#include <tsrn/TsUtil.h>

FwChamferInput::FwChamferInput(const FwChamferInput& o)
    : mKind(o.mKind), mFirst(o.mFirst), mSecond(o.mSecond), mAngle(o.mAngle), mExtra(o.mExtra)
{}

FwChamferInput& FwChamferInput::operator=(const FwChamferInput& o)
{
    // mScope is not assigned: the target keeps the scope it had, while a copy-constructed object
    // starts with a default one.
    mKind = o.mKind;
    mFirst = o.mFirst;
    mSecond = o.mSecond;
    mAngle = o.mAngle;
    mExtra = o.mExtra;
    return *this;
}

void FwChamferInput::setDistances(const std::string& first, const std::string& second)
{
    mFirst = first;
    mSecond = second;
}

Fw::Status FwChamferInput::check() const
{
    using FwLocalMod::SizeKind;
    if (mKind < kEqual || mKind > kDistanceAngle) {
        tsutPrintf("\nUnknown chamfer kind %d.", static_cast<int>(mKind));
        return Fw::eBadInput;
    }
    // Each kind uses the first distance; the other texts are looked at just for their own kind, so
    // a bad leftover angle does not fail an equal chamfer.
    if (const Fw::Status st = FwLocalMod::checkBlendSizeText(mFirst, mScope, SizeKind::kLength); st != Fw::eOk)
        return st;
    if (mKind == kTwoDistances)
        return FwLocalMod::checkBlendSizeText(mSecond, mScope, SizeKind::kLength);
    if (mKind == kDistanceAngle)
        return FwLocalMod::checkBlendSizeText(mAngle, mScope, SizeKind::kAngle);
    return Fw::eOk;
}
