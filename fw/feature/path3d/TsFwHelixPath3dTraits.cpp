/*
 * Holds a helix's dimensions as expression texts and turns them into numbers in the scope of the
 * part. The definition names the two given values of pitch, revolutions and height;
 * calcHelixDefinitionValues writes the remaining one back as text. evaluateHelixStrings runs that
 * step first and then evaluates the texts, and isValidDefinition hands the numbers to
 * TsFwHelixPath3d for the geometric test. Validation can therefore change a stored text.
 */
#include "feature/path3d/TsFwHelixPath3dTraits.h"

#include "feature/path3d/TsFwHelixPath3d.h"
#include "feature/work/TsFwDatumAxis.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"

#include <tsrn/TsRnSysVars.h>

#include <cmath>
#include <cstdio>
#include <new>

FW_DEFINE_CONSTRUCTIBLE(TsFwHelixPath3dTraits, TsFwPath3dTraits)

namespace {
// Clockwise when the drawing measures angles clockwise (ANGDIR 1).
int clockwiseFromDrawing()
{
    resbuf rb{};
    // The type is checked before rint is read because resval is a union. A failed read counts as
    // counterclockwise, 0.
    return tsedGetVar("ANGDIR", &rb) == TSRT_NORM && rb.restype == TSRT_SHORT && rb.resval.rint == 1 ? 1 : 0;
}

TsMeDBString formatted(double value)
{
    // The width of 11 pads with leading blanks: 3.33333 becomes five blanks and "3.3333". Digits
    // past the fourth decimal are lost to later evaluations of the text.
    char text[64];
    std::snprintf(text, sizeof text, "%11.4f", value);
    return TsMeDBString(text);
}
} // namespace

TsFwHelixPath3dTraits::TsFwHelixPath3dTraits(const DbRef__TsFwPart& part, int onLogicalBody)
    : TsFwPath3dTraits(part, onLogicalBody), mClockwise(clockwiseFromDrawing())
{
    setPathType(kHelix);
}

void TsFwHelixPath3dTraits::setText(TsMeDBString& field, const TsMeDBString& text)
{
    // Assigning a field to itself changes nothing, so the dirty mark stays as it was.
    if (&field == &text)
        return;
    field = text;
    setTraitsIsDirty(true);
}

void TsFwHelixPath3dTraits::setFlipNormal(int on)
{
    mFlipNormal = on;
    setTraitsIsDirty(true);
}
void TsFwHelixPath3dTraits::setClockWise(int on)
{
    mClockwise = on;
    setTraitsIsDirty(true);
}
void TsFwHelixPath3dTraits::setHelixShapeType(const HelixShapeType& type)
{
    mShape = type;
    setTraitsIsDirty(true);
}
void TsFwHelixPath3dTraits::setHelixDefinitionType(const HelixDefinitionType& type)
{
    mDefinition = type;
    setTraitsIsDirty(true);
}
void TsFwHelixPath3dTraits::setAxis(const DbRef<TsFwDatumAxis>& axis)
{
    mAxis = axis;
    setTraitsIsDirty(true);
}
void TsFwHelixPath3dTraits::setAxisFace(FACE* face)
{
    mAxisFace = face;
    setTraitsIsDirty(true);
}
void TsFwHelixPath3dTraits::setSketchPlane(const DbRef<TsFwDatumOrientedPlane>& plane)
{
    mSketchPlane = plane;
    setTraitsIsDirty(true);
}

void TsFwHelixPath3dTraits::clearTraits()
{
    TsFwPath3dTraits::clearTraits();
    mShape = kNoShape;
    mDefinition = kNoDefinition;
    // The texts become empty, not the "1.0" and "0.0" of a new object.
    mRevolutions = mHeight = mPitch = mStartAngle = mMajorDiameter = mMinorDiameter = TsMeDBString();
    mFlipNormal = 0;
    // Read again from the drawing, so a change of ANGDIR since construction takes effect here.
    mClockwise = clockwiseFromDrawing();
    mAxis = DbRef<TsFwDatumAxis>();
    mAxisFace = nullptr;
}

Fw::Status TsFwHelixPath3dTraits::makeCopy(TsFwHelixPath3dTraits& out) const
{
    // The base part goes first; if it fails, none of the helix fields of out have been touched.
    if (Fw::Status st = TsFwPath3dTraits::makeCopy(static_cast<TsFwPath3dTraits&>(out)); st != Fw::eOk)
        return st;
    out.mFlipNormal = mFlipNormal;
    out.mClockwise = mClockwise;
    out.mShape = mShape;
    out.mDefinition = mDefinition;
    out.mAxis = mAxis;
    // Just the pointer is copied, so both inputs refer to the same FACE.
    out.mAxisFace = mAxisFace;
    out.mSketchPlane = mSketchPlane;
    if (&out != this) {
        out.mRevolutions = mRevolutions;
        out.mHeight = mHeight;
        out.mPitch = mPitch;
        out.mStartAngle = mStartAngle;
        out.mMajorDiameter = mMajorDiameter;
        out.mMinorDiameter = mMinorDiameter;
        out.mTaperAngle = mTaperAngle;
    }
    return Fw::eOk;
}

Fw::Status TsFwHelixPath3dTraits::makeCopy(TsFwFeatureTraits*& copy) const
{
    auto* made = new (std::nothrow) TsFwHelixPath3dTraits;
    if (made == nullptr)
        return Fw::Status(6);
    // The half-filled object is deleted on failure and copy keeps its old value; on success the
    // caller owns the new object.
    if (Fw::Status st = makeCopy(*made); st != Fw::eOk) {
        delete made;
        return st;
    }
    copy = made;
    return Fw::eOk;
}

Fw::Status TsFwHelixPath3dTraits::evaluate(const TsMeDBString& text, double& out) const
{
    DbRef<TsFwPart> part(getPart().id(), TsDb::kForRead);
    if (!part.isOpen())
        return Fw::Status(5004);
    // An expression can evaluate without error and still give infinity or NaN, which counts as a
    // failure too. On failure out must not be used.
    if (TsFwParam::evaluate(out, text.str(), part->paramScope()) != Fw::eOk || !std::isfinite(out))
        return Fw::Status(5004);
    return Fw::eOk;
}

Fw::Status TsFwHelixPath3dTraits::calcHelixDefinitionValues()
{
    double revolutions = 0, height = 0, pitch = 0;
    const HelixDefinitionType d = mDefinition;
    if (d == kNoDefinition)
        return Fw::eGenericError;
    // Only the given texts are evaluated. With kPitchHeight the old revolutions text is about to
    // be overwritten, so its content cannot cause a failure.
    if ((d == kPitchRevolutions || d == kRevolutionsHeight || d == kSpiral) &&
        evaluate(mRevolutions, revolutions) != Fw::eOk)
        return Fw::Status(5004);
    if ((d == kRevolutionsHeight || d == kPitchHeight) && evaluate(mHeight, height) != Fw::eOk)
        return Fw::Status(5004);
    if ((d == kPitchRevolutions || d == kPitchHeight || d == kSpiral) && evaluate(mPitch, pitch) != Fw::eOk)
        return Fw::Status(5004);
    switch (d) {
    // Pitch 2 and revolutions 5 give a height of 10.0000. Nothing is divided, so zero and negative
    // values pass here.
    case kPitchRevolutions:
        mHeight = formatted(pitch * revolutions);
        break;
    case kRevolutionsHeight:
        if (revolutions <= 0)
            return Fw::eBadInput;
        mPitch = formatted(height / revolutions);
        break;
    case kPitchHeight:
        if (pitch <= 0)
            return Fw::eBadInput;
        mRevolutions = formatted(height / pitch);
        break;
    // Only kSpiral gets here, as kNoDefinition has returned above. A spiral is flat: its height is
    // fixed at zero, while pitch and revolutions stay as given.
    default:
        mHeight = "0.0";
        break;
    }
    return Fw::eOk;
}

Fw::Status TsFwHelixPath3dTraits::evaluateHelixStrings(double& major, double& minor, double& startAngle,
                                                       double& taperAngle, double& pitch, double& height,
                                                       double& revolutions)
{
    // Must come before the evaluations below, which read the derived text back. Height 10 with 3
    // revolutions therefore yields a pitch of 3.3333, not 3.33333...
    if (Fw::Status st = calcHelixDefinitionValues(); st != Fw::eOk)
        return st;
    if (evaluate(mPitch, pitch) != Fw::eOk || evaluate(mHeight, height) != Fw::eOk ||
        evaluate(mRevolutions, revolutions) != Fw::eOk || evaluate(mMajorDiameter, major) != Fw::eOk)
        return Fw::Status(5004);
    // With one diameter the minor value equals the major one and the minor text is not looked at,
    // so an unusable text there does no harm.
    minor = major;
    if (mShape != kOneDiameter && evaluate(mMinorDiameter, minor) != Fw::eOk)
        return Fw::Status(5004);
    if (evaluate(mStartAngle, startAngle) != Fw::eOk || evaluate(mTaperAngle, taperAngle) != Fw::eOk)
        return Fw::Status(5004);
    return Fw::eOk;
}

bool TsFwHelixPath3dTraits::isValidDefinition()
{
    double major = 0, minor = 0, start = 0, taper = 0, pitch = 0, height = 0, revolutions = 0;
    if (evaluateHelixStrings(major, minor, start, taper, pitch, height, revolutions) != Fw::eOk)
        return false;
    // The start angle has to evaluate, yet it takes no part in this test; neither does the
    // clockwise flag.
    return TsFwHelixPath3d::isValidDefinition(height, pitch, revolutions, major, minor, taper, mFlipNormal) != 0;
}
