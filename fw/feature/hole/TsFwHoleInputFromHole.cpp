// Filling the hole input record from an existing hole (the hole edit shows it).
#include "feature/hole/CIStdThreadCmd.h"
#include "feature/hole/TsFwHoleFeat.h"
#include "feature/hole/TsFwHoleInput.h"
#include "feature/work/TsFwDatumPoint.h"
#include "params/TsFwParam.h"

#include <qit/MPreciseDbl.h>
#include <tsdb/TsRxClass.h>

#include <string>

// The units are set before the assignment because a null hole returns early from it. The record
// then keeps the drawing's units, with its size texts still empty.
TsFwHoleInput::TsFwHoleInput(TsFwHoleFeat* hole) : mMmInput(curdwgmetric()) { *this = hole; }

// Conversion runs from the drawing's units to the record's, so mMmInput must be final before a
// length is read. A parameter text of 0.5 in an inch drawing becomes 12.7 in a millimetre record.
// Angles pass through unscaled.
CI_Str TsFwHoleInput::adjustedValue(const DbRef<TsFwParam>& param, const CI_Str& defaultText, bool isLength) const
{
    if (param.isNull())
        return defaultText;
    std::string text;
    {
        DbRef<TsFwParam> p(param.id(), TsDb::kForRead);
        if (!p.isOpen())
            return defaultText;
        text = p->valueString();
    }
    const CI_Str normal(MPreciseDbl(text).getValue());
    return isLength ? convert(normal, curdwgmetric(), mMmInput) : normal;
}

TsFwHoleInput& TsFwHoleInput::operator=(const TsFwHoleFeat* hole)
{
    // The pointer is stored even when it is null, so a cleared hole does not leave the old one
    // behind.
    mFeature = const_cast<TsFwHoleFeat*>(hole);
    if (hole == nullptr)
        return *this;
    mOperation = hole->getHoleType();
    mTermination = hole->rTerminationType();
    // A work point wins over a datum point. With neither, mPlacement keeps the value it had.
    if (!hole->rWorkPoint().isNull()) {
        mPlacement = kOnPoint;
    } else if (!hole->rDatumPoint().isNull()) {
        // A datum point that cannot be opened gives an empty class name and so counts as two
        // edges.
        DbRef<TsFwDatumPoint> point(hole->rDatumPoint().id(), TsDb::kForRead);
        const std::string cls = point.isOpen() && point->isA() != nullptr ? point->isA()->name() : "";
        mPlacement = cls == "TsFwDatumPoint2Holes"      ? kFromHole
                     : cls == "TsFwDatumPointAxisPlane" ? kConcentric
                                                        : kTwoEdges;
    }
    // A hole whose units were never set reads in the drawing's units.
    mMmInput =
        hole->getUnits() == TsFwHoleFeat::kUnitsNotSet ? curdwgmetric() : hole->getUnits() == TsFwHoleFeat::kMillimetre;
    const bool metric = curdwgmetric();
    mDepth = adjustedValue(hole->rHoleDepth(), metric ? "40" : "1.5", true);
    mPtAngle = adjustedValue(hole->rDrillPointAngle(), "118", false);
    mCntrDiameter = adjustedValue(hole->rCtDia(), metric ? "25" : "0.875", true);
    mCntrDepth = adjustedValue(hole->rCtDepth(), metric ? "10" : "0.375", true);
    mCntrAngle = adjustedValue(hole->rCtAngle(), metric ? "90" : "82", false);
    mTapped = hole->isTapped() != 0;
    mTapThreadType = hole->getThreadType();
    mNominalSize = hole->getNominalSize();
    mTapDescription = hole->getDescription();
    mTapFitClass = hole->getFitClass();
    mTapPitch = hole->getPitch();
    mTapMajorDiameter = adjustedValue(hole->rMajorDia(), "", true);
    mTapDrillDiameter = adjustedValue(hole->rTapDrillDia(), "", true);
    // mTapped has to be read before this line, since it picks the default: 9.206 or 0.4597 when
    // tapped, 10 or 0.5 when not.
    mDiameter =
        adjustedValue(hole->rHoleDia(), mTapped ? (metric ? "9.206" : "0.4597") : (metric ? "10" : "0.5"), true);
    mTapDepth = adjustedValue(hole->rTapDepth(), metric ? "40" : "1.5", true);
    mTapFullDepth = hole->isTapFull() != 0;
    mShowThreads = hole->getDisplayThreads();
    // The standards are loaded first because resolveDefaults() searches them.
    CIStdThreadCmd::loadStandards(false);
    resolveDefaults(CIStdThreadCmd::mStandards);
    return *this;
}
