/*
 * Measures, draws, transforms and reads the part that radial and diametric dimensions share. The
 * state is two points and a leader length: the direction from the inner point to the chord point
 * decides where the leader, the arrows and the default text go. A subclass supplies only the text
 * prefix and whether the inner point gets an arrow.
 */
#include <tsdb/entities/TsDbChordDimension.h>
#include <tsdb/ResBufList.h>

TsDbChordDimension::TsDbChordDimension(const TsGePoint3d& innerPoint, const TsGePoint3d& chordPoint,
                                       double leaderLength, const char* dimText, const TsDbObjectId& dimStyle)
    : mInnerPoint(innerPoint), mChordPoint(chordPoint), mLeaderLength(leaderLength)
{
    if (dimText)
        setDimensionText(dimText);
    if (!dimStyle.isNull())
        setDimensionStyle(dimStyle);
}

TsGePoint3d TsDbChordDimension::chordPoint() const { assertReadEnabled(); return mChordPoint; }
Tsrn::ErrorStatus TsDbChordDimension::setChordPoint(const TsGePoint3d& p) { assertWriteEnabled(); mChordPoint = p; return Tsrn::eOk; }
double TsDbChordDimension::leaderLength() const { assertReadEnabled(); return mLeaderLength; }
Tsrn::ErrorStatus TsDbChordDimension::setLeaderLength(double v) { assertWriteEnabled(); mLeaderLength = v; return Tsrn::eOk; }

double TsDbChordDimension::measurement() const
{
    return mInnerPoint.distanceTo(mChordPoint);
}

// With the inner point at (0,0,0), the chord point at (5,0,0) and a leader of 2, the line runs to
// (7,0,0) and the first arrow sits at (5,0,0) pointing along +X.
void TsDbChordDimension::buildGraphics(Graphics& g) const
{
    const TsGeVector3d d = (mChordPoint - mInnerPoint).normal();
    g.lines.emplace_back(mInnerPoint, mChordPoint + d * mLeaderLength);
    // Coincident points give no direction to aim an arrow along, so none is added.
    if (!d.isZeroLength()) {
        g.arrows.emplace_back(mChordPoint, d);
        if (arrowAtInnerPoint())
            g.arrows.emplace_back(mInnerPoint, -d);
    }
    g.textPoint = effectiveTextPosition();
    g.text = textPrefix() + measurementText();
}

TsGePoint3d TsDbChordDimension::defaultTextPosition() const
{
    return mChordPoint + (mChordPoint - mInnerPoint).normal() * mLeaderLength;
}

// The leader length is a plain number, so it must be scaled by hand: by the length the matrix
// gives to one direction in the dimension's plane. Under a uniform scale of 2 a leader of 3
// becomes 6.
void TsDbChordDimension::transformDefinitionPoints(const TsGeMatrix3d& xform)
{
    mInnerPoint.transformBy(xform);
    mChordPoint.transformBy(xform);
    mLeaderLength *= (xform * mNormal.perpVector()).length();
}

bool TsDbChordDimension::dxfInItem(const TsResBufItem& item)
{
    switch (item.code) {
    case 10: mInnerPoint = item.asPoint(); return true;
    case 15: mChordPoint = item.asPoint(); return true;
    case 40: mLeaderLength = item.asReal(); return true;
    // Codes handled above never reach the base class.
    default: return TsDbDimension::dxfInItem(item);
    }
}
