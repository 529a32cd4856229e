/*
 * Keeps, files and copies the numbers that a spline path attaches to its points: the fitted
 * parameter, the tangent and the weight. Entered texts go through valueOf, which takes a plain
 * number or evaluates an expression, and the setters check the value before they store it. The
 * tangent holds two forms side by side, a vector and four texts, and its free flag decides whether
 * a new vector also rewrites the texts. Values are filed for the file and undo filers; copies
 * between graphs go through replicate.
 */
#include "feature/path3d/pointgraph/TsFwSplineAttribs.h"

#include "feature/path3d/pointgraph/FwPointValues.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/TsMeDwgIO.h>

#include <cmath>
#include <cstdlib>

FW_DEFINE_DATABASE(TsFwSplineUValGNodeAttrib, TsFwDirectedGNodeAttrib, "FWSPLINEUVALGNODEATTRIB")
FW_DEFINE_DATABASE(TsFwTangentGNodeAttrib, TsFwDirectedGNodeAttrib, "FWTANGENTGNODEATTRIB")
FW_DEFINE_DATABASE(TsFwTangentStringGNodeAttrib, TsFwTangentGNodeAttrib, "FWTANGENTSTRINGGNODEATTRIB")
FW_DEFINE_RUNTIME(TsFwWeightGNodeAttrib, TsFwDirectedGNodeAttrib)
FW_DEFINE_DATABASE(TsFwWeightStringGNodeAttrib, TsFwWeightGNodeAttrib, "FWWEIGHTSTRINGGNODEATTRIB")

using Op = TsMeDirectedGraphOperation;

namespace {
constexpr int kRefused = TsMeDGr::eRefused;
constexpr double kResabs = 1e-6;
// Tangent magnitudes and weights beyond this make no curve worth the name.
constexpr double kMaxValue = 1e12;

// With other filers the attributes neither write nor read their own values, so both directions
// have to use this same test to stay in step.
bool ownFieldsFiled(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}

int filed(const TsDbDwgFiler* filer) { return filer->filerStatus() == Tsrn::eOk ? 0 : TsMeDGr::eBadRecord; }

// A range test: it relies on the copy operations lying next to each other in the enumeration, from
// kToInput to kFromInput.
bool copyContext(const Op& op) { return op.operation() >= Op::kToInput && op.operation() <= Op::kFromInput; }

// A text's value: a plain number as it stands, else an expression in the active
// part's scope. 5000 for anything that is not a finite number.
Fw::Status valueOf(const std::string& text, double& value)
{
    // "2.5  " is taken here as 2.5, since trailing blanks are skipped. "2*3" stops at the "*", and
    // an empty text gives end == s; both go on to the expression evaluator. "inf" parses as a
    // whole but is refused.
    const char* s = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(s, &end);
    if (end != s) {
        while (*end == ' ')
            ++end;
        if (*end == '\0') {
            if (!std::isfinite(v))
                return Fw::eGenericError;
            value = v;
            return Fw::eOk;
        }
    }
    return FwPointValues::evaluate(TsMeDBString(text.c_str()), value);
}
} // namespace

// --- u value -----------------------------------------------------------------------

int TsFwSplineUValGNodeAttrib::writeTo(TsDbDwgFiler* filer, Op&) const
{
    if (ownFieldsFiled(filer))
        filer->writeDouble(mU);
    return filed(filer);
}

int TsFwSplineUValGNodeAttrib::readFrom(TsDbDwgFiler* filer, Op&)
{
    if (ownFieldsFiled(filer)) {
        double u = 0;
        filer->readDouble(&u);
        // A value that is not finite becomes 0 instead of failing the record: the next successful
        // fit stores a new parameter anyway.
        mU = std::isfinite(u) ? u : 0.0;
    }
    return filed(filer);
}

int TsFwSplineUValGNodeAttrib::replicate(Op& op, DGrNodeResolveDb*, const TsMeDirectedGraphNodeAttrib& source)
{
    if (!copyContext(op))
        return kRefused;
    mU = static_cast<const TsFwSplineUValGNodeAttrib&>(source).mU;
    return 0;
}

// --- tangent -----------------------------------------------------------------------

Fw::Status TsFwTangentGNodeAttrib::getTangent(TsGeVector3d& v, bool) const
{
    v = mTangent;
    return Fw::eOk;
}

Fw::Status TsFwTangentGNodeAttrib::transformBy(const TsGeMatrix3d& m)
{
    // The vector is in the graph's local frame, so the matrix's rotation is not applied here, just
    // its scale: (1, 2, 0) under a scale of 2 becomes (2, 4, 0).
    mTangent = mTangent * m.scale();
    return Fw::eOk;
}

int TsFwTangentGNodeAttrib::writeTo(TsDbDwgFiler* filer, Op&) const
{
    if (ownFieldsFiled(filer) && TsMeDwgIO::outFields(filer, mTangent) != Tsrn::eOk)
        return TsMeDGr::eBadRecord;
    return filed(filer);
}

int TsFwTangentGNodeAttrib::readFrom(TsDbDwgFiler* filer, Op&)
{
    if (ownFieldsFiled(filer)) {
        TsGeVector3d v;
        if (TsMeDwgIO::inFields(filer, v) != Tsrn::eOk)
            return TsMeDGr::eBadRecord;
        // A tangent that is not a finite, non-zero vector is a damaged record.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || v.length() <= kResabs)
            return TsMeDGr::eBadRecord;
        mTangent = v;
    }
    return filed(filer);
}

int TsFwTangentGNodeAttrib::replicate(Op& op, DGrNodeResolveDb*, const TsMeDirectedGraphNodeAttrib& source)
{
    if (!copyContext(op))
        return kRefused;
    mTangent = static_cast<const TsFwTangentGNodeAttrib&>(source).mTangent;
    return 0;
}

Fw::Status TsFwTangentStringGNodeAttrib::getTangent(TsGeVector3d& v, bool useStored) const
{
    if (useStored)
        return TsFwTangentGNodeAttrib::getTangent(v, true);
    double c[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        if (valueOf(mText[i], c[i]) != Fw::eOk)
            return Fw::eGenericError;
    // The direction texts need not be of unit length. Texts 3, 4, 0 and magnitude 10 have length
    // 5, so the result is (0.6, 0.8, 0) * 10 = (6, 8, 0).
    const TsGeVector3d d(c[0], c[1], c[2]);
    if (d.length() <= kResabs)
        return Fw::eGenericError;
    v = d / d.length() * c[3];
    return Fw::eOk;
}

void TsFwTangentStringGNodeAttrib::textsFromVector()
{
    const double len = mTangent.length();
    // The negated test also catches a length that is not a number. The texts then stay as they
    // were. Otherwise (0, 3, 4) gives the direction 0, 0.6, 0.8 and the magnitude 5.
    if (!(len > kResabs) || !std::isfinite(len))
        return;
    const TsGeVector3d u = mTangent / len;
    mText[0] = FwPointValues::format(u.x);
    mText[1] = FwPointValues::format(u.y);
    mText[2] = FwPointValues::format(u.z);
    mText[3] = FwPointValues::format(len);
}

// A given tangent keeps its texts when the vector changes. A caller that wants both to change has
// to set the flag to free first, as setEndTangents of the spline graph does.
void TsFwTangentStringGNodeAttrib::setTangent(const TsGeVector3d& v)
{
    mTangent = v;
    if (mFree)
        textsFromVector();
}

void TsFwTangentStringGNodeAttrib::getString(int index, std::string& out) const
{
    out = index >= 0 && index < 4 ? mText[index] : std::string();
}

Fw::Status TsFwTangentStringGNodeAttrib::setDirectionString(int index, const std::string& text)
{
    double v = 0;
    if (index < 0 || index > 2 || valueOf(text, v) != Fw::eOk || std::fabs(v) > kMaxValue)
        return Fw::eGenericError;
    // The new component is tested together with the two stored ones, so the order of edits
    // matters: to turn (1, 0, 0) into (0, 1, 0), y has to be set first, because x = 0 alone would
    // leave no direction.
    double c[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        if (i != index && valueOf(mText[i], c[i]) != Fw::eOk)
            return Fw::eGenericError;
    c[index] = v;
    if (TsGeVector3d(c[0], c[1], c[2]).length() <= kResabs)
        return Fw::eGenericError;
    mText[index] = text;
    // The vector follows the texts at once, since the fit reads the stored vector and not the
    // texts. The free flag is left to the caller.
    TsGeVector3d t;
    if (getTangent(t, false) == Fw::eOk)
        mTangent = t;
    return Fw::eOk;
}

Fw::Status TsFwTangentStringGNodeAttrib::setMagnitudeString(const std::string& text)
{
    double v = 0;
    // The form !(v > 0.0) refuses 0, negative values and a value that is not a number in one test.
    if (valueOf(text, v) != Fw::eOk || !(v > 0.0) || v > kMaxValue)
        return Fw::eGenericError;
    mText[3] = text;
    TsGeVector3d t;
    if (getTangent(t, false) == Fw::eOk)
        mTangent = t;
    return Fw::eOk;
}

int TsFwTangentStringGNodeAttrib::readFrom(TsDbDwgFiler* filer, Op& op)
{
    if (int st = TsFwTangentGNodeAttrib::readFrom(filer, op); st != 0)
        return st;
    // Only given tangents are filed.
    mFree = mPreviousFree = false;
    // The texts are not filed, so they are made again from the vector: an expression comes back as
    // the number it stood for.
    textsFromVector();
    return 0;
}

int TsFwTangentStringGNodeAttrib::replicate(Op& op, DGrNodeResolveDb* db, const TsMeDirectedGraphNodeAttrib& source)
{
    if (int st = TsFwTangentGNodeAttrib::replicate(op, db, source); st != 0)
        return st;
    const auto& from = static_cast<const TsFwTangentStringGNodeAttrib&>(source);
    mFree = from.mFree;
    mPreviousFree = from.mPreviousFree;
    // Here the texts are copied as they are, so expressions survive a copy, unlike a save and
    // reload.
    for (int i = 0; i < 4; ++i)
        mText[i] = from.mText[i];
    return 0;
}

// --- weight ------------------------------------------------------------------------

std::string TsFwWeightStringGNodeAttrib::format(double w) { return FwPointValues::format(w); }

Fw::Status TsFwWeightStringGNodeAttrib::getValue(double& w) const
{
    w = mWeight;
    return Fw::eOk;
}

Fw::Status TsFwWeightStringGNodeAttrib::setValue(double w)
{
    // The single gate for weights: setString and readFrom pass through it too. A refused value
    // leaves the old weight in place.
    if (!std::isfinite(w) || !(w > 0.0) || w > kMaxValue)
        return Fw::eGenericError;
    mWeight = w;
    return Fw::eOk;
}

Fw::Status TsFwWeightStringGNodeAttrib::setString(const std::string& text)
{
    double w = 0;
    if (valueOf(text, w) != Fw::eOk)
        return Fw::eGenericError;
    // Just the number is kept; getString formats it again from the weight, so an expression typed
    // here is not shown again.
    return setValue(w);
}

int TsFwWeightStringGNodeAttrib::writeTo(TsDbDwgFiler* filer, Op&) const
{
    if (ownFieldsFiled(filer))
        filer->writeDouble(mWeight);
    return filed(filer);
}

int TsFwWeightStringGNodeAttrib::readFrom(TsDbDwgFiler* filer, Op&)
{
    if (ownFieldsFiled(filer)) {
        double w = 1.0;
        filer->readDouble(&w);
        // The filer is checked first, so that a weight is judged only after a successful read; a
        // failed read is reported by the last line.
        if (filer->filerStatus() == Tsrn::eOk && setValue(w) != Fw::eOk)
            return TsMeDGr::eBadRecord;
    }
    return filed(filer);
}

int TsFwWeightStringGNodeAttrib::replicate(Op& op, DGrNodeResolveDb*, const TsMeDirectedGraphNodeAttrib& source)
{
    if (!copyContext(op))
        return kRefused;
    mWeight = static_cast<const TsFwWeightStringGNodeAttrib&>(source).mWeight;
    return 0;
}
