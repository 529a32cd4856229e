/*
 * Keeps a hole's settings as editable text beside numeric codes and flags, and translates between
 * the codes and the message library's labels. Default sizes follow the current drawing's
 * measurement system, while a separate flag holds the units of input. Lengths can be converted
 * between inches and millimetres, empty tap fields filled from a thread table, and two records
 * compared field by field. The document creates its one record on first request and hands out the
 * same one afterwards.
 */
#include "feature/hole/TsFwHoleInput.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "feature/hole/StandardThreads.h"
#include "params/TsFwParam.h"

#include <qit/MPreciseDbl.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Indexed by operation code minus one, so code 2 (counterbore) takes entry 1, message 3845.
constexpr unsigned kOperationLabels[] = {3844, 3845, 3846}; // drilled, counterbore, countersink
constexpr unsigned kBlindLabel = 3848, kThroughLabel = 3849, kToFaceLabel = 3850;
constexpr unsigned kPlacementLabels[] = {3853, 3852, 3854, 3855}; // by HolePlacement value
constexpr unsigned kInchLabel = 3918, kMmLabel = 3919;
constexpr unsigned kNotTappedLabel = 3861;

const std::string& label(unsigned id) { return TsFwAppl::getMessage(id); }

// A label matches only when the library has it: an empty text names nothing.
bool isLabel(const CI_Str& text, unsigned id)
{
    const std::string& l = label(id);
    return !l.empty() && text.str() == l;
}

// The getters return references, so the empty result needs storage that outlives the call.
const std::string& none()
{
    static const std::string empty;
    return empty;
}

} // namespace

TsFwHoleInput::TsFwHoleInput() : mMmInput(curdwgmetric()) { setDefaultStrings(); }

// Takes every setting but drops the feature link; plain assignment keeps the link of its source.
TsFwHoleInput::TsFwHoleInput(const TsFwHoleInput& other)
{
    *this = other;
    mFeature = nullptr;
}

TsFwHoleInput& TsFwHoleInput::operator=(const TsFwHoleInput& other) = default;

// A variable that cannot be read, or has neither integer type, counts as inch.
bool TsFwHoleInput::curdwgmetric()
{
    resbuf rb{};
    if (tsedGetVar("MEASUREMENT", &rb) != TSRT_NORM)
        return false;
    const long v = rb.restype == TSRT_SHORT ? rb.resval.rint : rb.restype == TSRT_LONG ? rb.resval.rlong : 0;
    return v == 1;
}

// Hole diameter and thread type depend on mTapped, so that flag must be set before the call.
// Operation, termination and placement stay as they are.
void TsFwHoleInput::setDefaultStrings()
{
    using Klvx::StandardThreads::Standards;
    if (curdwgmetric()) {
        mNominalSize = "M10";
        mDiameter = mTapped ? "9.206" : "10";
        mDepth = "40";
        mPtAngle = "118";
        mCntrDiameter = "25";
        mCntrDepth = "10";
        mCntrAngle = "90";
        mTapMajorDiameter = "10";
        mTapDrillDiameter = "8.676";
        mTapDescription = "1.5";
        mTapFitClass = "6H";
        mTapPitch = 1.5;
        mTapDepth = "40";
        mTapThreadType = mTapped ? Standards::kMetric : label(kNotTappedLabel);
    } else {
        mNominalSize = "1/2";
        mDiameter = mTapped ? "0.4597" : "0.5";
        mDepth = "1.5";
        mPtAngle = "118";
        mCntrDiameter = "0.875";
        mCntrDepth = "0.375";
        mCntrAngle = "82";
        mTapMajorDiameter = "0.5";
        mTapDrillDiameter = "0.417";
        mTapDescription = "13 UNC";
        mTapFitClass = "2B";
        // The pitch is the length of one turn: 13 threads per inch give 1/13, about 0.0769 inch.
        mTapPitch = 1.0 / 13.0;
        mTapDepth = "1.5";
        mTapThreadType = mTapped ? Standards::kEnglish : label(kNotTappedLabel);
    }
}

// Returns the text untouched when the units agree, an expression cannot be evaluated, or the
// result is not a number. From metric, "50.8" is divided by 25.4 and becomes 2.
CI_Str TsFwHoleInput::convert(const CI_Str& text, bool fromMetric, bool toMetric)
{
    if (fromMetric == toMetric)
        return text;
    MPreciseDbl number(text.str());
    if (number.isExpression()) {
        double v = 0.0;
        if (TsFwParam::evaluate(v, text.str(), DbRef<TsFwParamScope>()) != Fw::eOk || !std::isfinite(v))
            return text;
        // From here on only the value counts: a converted expression comes back as a number and
        // its formula is lost.
        number = MPreciseDbl(v);
    }
    // Divide rather than multiply by 1/25.4, and keep 15 significant digits: a length
    // typed as 6 reads back as 152.4, not as the binary product's 152.39999999999998.
    const double product = fromMetric ? number.value() / 25.4 : number.value() * 25.4;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", product);
    const MPreciseDbl scaled(std::isfinite(product) ? std::strtod(buf, nullptr) : product);
    return scaled.isNumber() ? CI_Str(scaled.getValue()) : text;
}

// Fills empty fields only; null changes nothing. The tap drill falls back on the hole's own
// diameter, not on a table value, and the major diameter is filled only for an untapped hole.
TsFwHoleInput& TsFwHoleInput::operator=(const Klvx::StandardThreads::NomSize* size)
{
    if (size == nullptr)
        return *this;
    const std::string major = MPreciseDbl(size->majorDia()).getValue();
    if (mTapDrillDiameter.str().empty())
        mTapDrillDiameter = mDiameter;
    if (!mTapped && mTapMajorDiameter.str().empty())
        mTapMajorDiameter = major;
    return *this;
}

// Searches the thread standard of the drawing's units, whatever the input units are. The first
// size matching the hole diameter wins; without a match the record stays unchanged.
void TsFwHoleInput::resolveDefaults(const Klvx::StandardThreads::Standards& standards)
{
    using namespace Klvx::StandardThreads;
    const Standard* standard = standards.findStandard(curdwgmetric() ? Standards::kMetric : Standards::kEnglish);
    if (standard == nullptr)
        return;
    const MPreciseDbl d(mDiameter.str());
    if (!d.isNumber())
        return;
    const NomSize::MajorDia_find match(d.value());
    for (auto it = standard->internal_begin(); it != standard->internal_end(); ++it) {
        // Assigning a pointer picks the NomSize overload, which fills gaps instead of replacing
        // the record.
        if (match(*it)) {
            *this = &*it;
            return;
        }
    }
}

// Compares parsed values rather than spelling, angles through their own type. A type without a
// case of its own compares the hole diameter.
bool TsFwHoleInput::compare(HoleInputType type, const TsFwHoleInput& a, const TsFwHoleInput& b)
{
    const auto field = [type](const TsFwHoleInput& r) -> const CI_Str& {
        switch (type) {
        case kCntrDiameter:
            return r.mCntrDiameter;
        case kTapMajorDiameter:
            return r.mTapMajorDiameter;
        case kTapDrillDiameter:
            return r.mTapDrillDiameter;
        case kDepth:
            return r.mDepth;
        case kCntrDepth:
            return r.mCntrDepth;
        case kTapDepth:
            return r.mTapDepth;
        case kPtAngle:
            return r.mPtAngle;
        case kCntrAngle:
            return r.mCntrAngle;
        case kDiameter:
        case kDiameterToo:
        default:
            return r.mDiameter;
        }
    };
    if (type == kPtAngle || type == kCntrAngle)
        return MPreciseAngle(field(a).str()) == MPreciseAngle(field(b).str());
    return MPreciseDbl(field(a).str()) == MPreciseDbl(field(b).str());
}

const std::string& TsFwHoleInput::operation() const
{
    return mOperation >= kDrilled && mOperation <= kCountersink ? label(kOperationLabels[mOperation - 1]) : none();
}

const std::string& TsFwHoleInput::termination() const
{
    switch (mTermination) {
    case kBlind:
        return label(kBlindLabel);
    case kThrough:
        return label(kThroughLabel);
    // Both targets share one label, so setTermination turns that text back into kToPlane even if
    // the code was kToFace.
    case kToPlane:
    case kToFace:
        return label(kToFaceLabel);
    default:
        return none();
    }
}

const std::string& TsFwHoleInput::placement() const
{
    return mPlacement >= kConcentric && mPlacement <= kFromHole ? label(kPlacementLabels[mPlacement]) : none();
}

const std::string& TsFwHoleInput::inputunits() const { return label(mMmInput ? kMmLabel : kInchLabel); }

// Text that matches no label resets the operation to kNoHole, whereas setTermination and
// setPlacement keep the old value. The loop relies on the three codes being consecutive from
// kDrilled.
void TsFwHoleInput::setOperation(const CI_Str& text)
{
    mOperation = kNoHole;
    for (int i = 0; i < 3; ++i)
        if (isLabel(text, kOperationLabels[i]))
            mOperation = kDrilled + i;
}

void TsFwHoleInput::setTermination(const CI_Str& text)
{
    if (isLabel(text, kBlindLabel))
        mTermination = kBlind;
    else if (isLabel(text, kToFaceLabel))
        mTermination = kToPlane;
    else if (isLabel(text, kThroughLabel))
        mTermination = kThrough;
}

void TsFwHoleInput::setPlacement(const CI_Str& text)
{
    for (int p = kConcentric; p <= kFromHole; ++p)
        if (isLabel(text, kPlacementLabels[p]))
            mPlacement = p;
}

// Any text other than the millimetre label selects inches. Only the flag changes; stored lengths
// are not converted.
void TsFwHoleInput::setInputunits(const CI_Str& text) { mMmInput = isLabel(text, kMmLabel); }

// --- the document's record ------------------------------------------------------------

TsFwHoleInput& TsFwDocInfo::holeinput()
{
    // The defaults are fixed at the first call, from the units the current drawing has then; a
    // later change of units does not refresh them.
    if (!mHoleInput)
        mHoleInput = HoleInputPtr(new TsFwHoleInput, [](TsFwHoleInput* p) { delete p; });
    return *mHoleInput;
}
