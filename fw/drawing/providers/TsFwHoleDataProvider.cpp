/*
 * Answers formula keys about a hole: sizes as "=PART:" equations, the rest as plain text or
 * numbers. A key is split by the base class, its suffix turned into a number by keyNumber, and
 * that number selects the case in value(). Much of the result hangs on depthKind, which may
 * measure the part's faces to tell whether the hole has a depth to quote. Nothing is cached in the
 * provider, so each reading reflects the hole as it stands.
 */
#include "drawing/providers/TsFwHoleDataProvider.h"
#include "drawing/providers/FwTranslateMessage.h"

#include "feature/hole/TsFwHoleFeat.h"
#include "params/TsFwParam.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

using FwDataProviders::format;

namespace {

// The names must be in upper case, because keyNumber raises the suffix before it searches. A new
// key needs a row here and a case in value().
const std::map<std::string, int>& keyTable()
{
    // Built on first use, kept for the process.
    static const auto* table = new std::map<std::string, int>{
        {"CTANGLE", TsFwHoleDataProvider::kCtAngle},
        {"CTDEPTH", TsFwHoleDataProvider::kCtDepth},
        {"CTDIA", TsFwHoleDataProvider::kCtDia},
        {"DEPTH", TsFwHoleDataProvider::kDepth},
        {"DESC", TsFwHoleDataProvider::kDesc},
        {"DIA", TsFwHoleDataProvider::kDia},
        {"DRILLDIRECTION", TsFwHoleDataProvider::kDrillDirection},
        {"DRPNTANGLE", TsFwHoleDataProvider::kDrPntAngle},
        {"FITCLASS", TsFwHoleDataProvider::kFitClass},
        {"NOMINAL", TsFwHoleDataProvider::kNominal},
        {"PITCH", TsFwHoleDataProvider::kPitch},
        {"PITCHDESC", TsFwHoleDataProvider::kPitchDesc},
        {"STD", TsFwHoleDataProvider::kStd},
        {"TAPDEPTH", TsFwHoleDataProvider::kTapDepth},
        {"TAPDRILLDIA", TsFwHoleDataProvider::kTapDrillDia},
        {"TAPMAJDIA", TsFwHoleDataProvider::kTapMajDia},
        {"TAPMINDIA", TsFwHoleDataProvider::kTapMinDia},
        {"TAPPED", TsFwHoleDataProvider::kTapped},
        {"TERMINATION", TsFwHoleDataProvider::kTermination},
        {"THREADTYPE", TsFwHoleDataProvider::kThreadType},
        {"TYPE", TsFwHoleDataProvider::kType},
        {"UNITS", TsFwHoleDataProvider::kUnits},
    };
    return *table;
}

// "=PART:<name>" of a parameter that opens; empty otherwise.
std::string equationOf(const DbRef<TsFwParam>& ref)
{
    const auto* p = ref.id().isNull() ? nullptr : TsFwParam::cast(tsmePeekObject(ref.id()));
    return p != nullptr && !p->isErased() ? "=PART:" + p->name() : std::string();
}

// True just when the parameter opens, so a reference to an erased one counts as absent.
bool hasParam(const DbRef<TsFwParam>& ref) { return !equationOf(ref).empty(); }

// The depth the part's faces show; negative when it cannot be measured.
double measuredDepth(const TsFwHoleFeat& hole)
{
    // Starts negative, so a measurement that leaves it unset reads as failed. Zero, negative and
    // non-finite results all come back as -1.
    double depth = -1.0, start = 0.0;
    bool closed = false;
    // The measurement caches its result in the hole; nothing of the record changes.
    const_cast<TsFwHoleFeat&>(hole).computeHoleDepth(depth, start, closed);
    return depth > 0.0 && std::isfinite(depth) ? depth : -1.0;
}

// Puts a blank between the parts only when both have text, so a message that fails to translate
// leaves no stray blank.
std::string join(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    return b.empty() ? a : a + " " + b;
}

} // namespace

TsFwHoleDataProvider::TsFwHoleDataProvider(const TsDbObjectId& hole, const std::vector<TsDbObjectId>& path)
    : TsFwFeatDataProvider(hole, path)
{
    // Has the table ready before the first key is asked for.
    keyTable();
}

const TsFwHoleFeat* TsFwHoleDataProvider::hole() const { return TsFwHoleFeat::cast(feature()); }

int TsFwHoleDataProvider::keyNumber(const std::string& suffix)
{
    std::string upper = suffix;
    // Taken as unsigned char because toupper is not defined for negative values, which bytes
    // beyond ASCII can have. "TapDepth" is found as "TAPDEPTH".
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    const auto it = keyTable().find(upper);
    return it == keyTable().end() ? -1 : it->second;
}

int TsFwHoleDataProvider::depthKind(const TsFwHoleFeat& hole)
{
    const int termination = hole.rTerminationType();
    // A hole that ends at a face or plane has no fixed kind: it counts as 0 when a depth can be
    // measured and as 2 when not. Other terminations keep their own number. Kind 0 is the one for
    // which a depth and a drill point angle are given.
    if (termination == TsFwHoleFeat::kToFace || termination == TsFwHoleFeat::kToPlane)
        return measuredDepth(hole) > 0.0 ? 0 : 2;
    return termination;
}

std::string TsFwHoleDataProvider::holeTypeText(const TsFwHoleFeat& hole)
{
    using FwDataProviders::translateMessage;
    const int type = hole.getHoleType();
    const int kind = depthKind(hole);
    // Null for types other than counterbore and countersink; the branches below use that to tell
    // whether a first phrase exists.
    const char* counter = type == TsFwHoleFeat::kCounterbore   ? "(gefmsg gefscrnt 1141)"
                          : type == TsFwHoleFeat::kCountersink ? "(gefmsg gefscrnt 1140)"
                                                               : nullptr;
    // Tapped holes take other depth messages than untapped ones. A tapped counterbore of kind 0
    // gives the counterbore text, a blank, then the depth text; a tapped drilled hole gives the
    // depth text alone. Types other than these three give nothing.
    if (hole.isTapped()) {
        if (type != TsFwHoleFeat::kDrilled && counter == nullptr)
            return std::string();
        std::string text = counter != nullptr ? translateMessage(counter) : std::string();
        if (kind == 0)
            text = join(text, translateMessage("(gefmsg gefscrnt 1200)"));
        else if (kind == 2)
            text = join(text, translateMessage("(gefmsg gefscrnt 2160)"));
        return text;
    }
    // Kinds other than 0 and 2 have no depth phrase, so a counterbore then shows its own text
    // alone and a drilled hole stays empty.
    const char* depth = kind == 2 ? "(gefmsg gefscrnt 1170)" : kind == 0 ? "(gefmsg Gefanvgr 800)" : nullptr;
    if (counter != nullptr)
        return join(translateMessage(counter), depth != nullptr ? translateMessage(depth) : std::string());
    if (type == TsFwHoleFeat::kDrilled)
        return depth != nullptr ? translateMessage(depth) : std::string();
    return std::string();
}

bool TsFwHoleDataProvider::hasAttribute(const std::string& key) const
{
    std::string suffix;
    // Accepts a known suffix even if this hole has no value for it: CTDIA on a plain drilled hole
    // is an attribute whose data is empty.
    if (splitKey(key, false, suffix) && keyNumber(suffix) >= 0)
        return true;
    return isTypeKey(key);
}

std::string TsFwHoleDataProvider::getData(const std::string& key) const
{
    const TsFwHoleFeat* h = hole();
    if (h == nullptr)
        return std::string();
    std::string suffix;
    if (splitKey(key, false, suffix)) {
        const int number = keyNumber(suffix);
        if (number >= 0)
            return value(*h, number);
    }
    // Reached when the key is not one of the hole's own; "FEAT:TYPE" is answered with the hole
    // type's number.
    if (isTypeKey(key))
        return format("%d", static_cast<int>(h->getHoleType()));
    return std::string();
}

std::string TsFwHoleDataProvider::value(const TsFwHoleFeat& h, int key) const
{
    const bool tapped = h.isTapped() != 0;
    const bool full = h.isTapFull() != 0;
    const int type = h.getHoleType();
    const bool counterbore = type == TsFwHoleFeat::kCounterbore, countersink = type == TsFwHoleFeat::kCountersink;
    // The argument is worked out before the test, so its calls run for untapped holes too.
    const auto ifTapped = [&](const std::string& text) { return tapped ? text : std::string(); };
    switch (key) {
    case kCtAngle:
        return countersink ? equationOf(h.rCtAngle()) : std::string();
    case kCtDepth:
        return counterbore ? equationOf(h.rCtDepth()) : std::string();
    case kCtDia:
        return counterbore || countersink ? equationOf(h.rCtDia()) : std::string();
    case kDepth: {
        // A blind hole quotes its depth parameter if that opens. Otherwise the depth is measured
        // and given as a number, so it does not follow a parameter: 12.34567 reads "12.3457", as
        // %g keeps six significant digits.
        if (h.rTerminationType() == TsFwHoleFeat::kBlind && hasParam(h.rHoleDepth()))
            return equationOf(h.rHoleDepth());
        if (depthKind(h) != 0)
            return std::string();
        // Still needs its own test, as kind 0 can come straight from the termination type without
        // a measurement.
        const double depth = measuredDepth(h);
        return depth > 0.0 ? format("%g", depth) : std::string();
    }
    case kDesc:
        // A description stored with the hole wins over the composed text.
        return h.getHoleDescription().empty() ? holeTypeText(h) : h.getHoleDescription();
    case kDia:
        return equationOf(h.rHoleDia());
    case kDrillDirection: {
        const TsGeVector3d d = h.getAxisDirection(0);
        if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z))
            return std::string();
        char buf[256];
        std::snprintf(buf, sizeof buf, "%f %f %f", d.x, d.y, d.z);
        return buf;
    }
    case kDrPntAngle:
        return depthKind(h) == 0 ? equationOf(h.rDrillPointAngle()) : std::string();
    case kFitClass:
        return ifTapped(h.getFitClass());
    case kNominal:
        return h.getNominalSize();
    case kPitch:
        // A damaged record's pitch is no number to quote.
        return std::isfinite(h.getPitch()) ? ifTapped(format("%.4f", h.getPitch())) : std::string();
    case kPitchDesc:
        return h.getDescription();
    case kStd:
        return h.getStandard();
    case kTapDepth:
        // A fully tapped hole has no tap depth of its own to quote.
        return tapped && !full ? equationOf(h.rTapDepth()) : std::string();
    case kTapDrillDia:
        return ifTapped(equationOf(h.rTapDrillDia()));
    case kTapMajDia:
        return ifTapped(equationOf(h.rMajorDia()));
    case kTapMinDia:
        // The minor diameter of a tapped hole is its hole diameter, so this gives the same
        // equation as DIA.
        return ifTapped(equationOf(h.rHoleDia()));
    case kTapped:
        return !tapped ? "0" : full ? "2" : "1";
    case kTermination:
        // Gives the resolved kind, not the stored type: a hole to a face reads 0 or 2 depending on
        // the measurement.
        return format("%d", depthKind(h));
    case kThreadType:
        return ifTapped(h.getThreadType());
    case kType:
        return format("%d", type);
    case kUnits:
        return h.getUnits() == 0 || h.getUnits() == 1 ? format("%d", h.getUnits()) : std::string();
    default:
        return std::string();
    }
}

void TsFwHoleDataProvider::listAttributes(std::vector<std::string>& out) const
{
    const TsFwHoleFeat* h = hole();
    if (h == nullptr)
        return;
    // Lists the keys that suit this hole, a narrower set than hasAttribute accepts;
    // DRILLDIRECTION, for one, is served but not listed.
    const std::string prefix = listPrefix() + ":";
    const auto add = [&](const char* suffix) { out.push_back(prefix + suffix); };
    const bool tapped = h->isTapped() != 0;
    const int type = h->getHoleType();
    // A tapped hole lists the same diameter as TAPMINDIA further down.
    if (!tapped)
        add("DIA");
    add("NOMINAL");
    add("TAPPED");
    if (depthKind(*h) == 0) {
        add("DEPTH");
        add("DRPNTANGLE");
    }
    if (type == TsFwHoleFeat::kCounterbore || type == TsFwHoleFeat::kCountersink) {
        add("CTDIA");
        add(type == TsFwHoleFeat::kCounterbore ? "CTDEPTH" : "CTANGLE");
    }
    if (tapped) {
        for (const char* s : {"PITCHDESC", "TAPMINDIA", "TAPMAJDIA", "TAPDRILLDIA"})
            add(s);
        if (h->isTapFull() == 0)
            add("TAPDEPTH");
        for (const char* s : {"FITCLASS", "THREADTYPE", "PITCH"})
            add(s);
    }
    for (const char* s : {"TYPE", "TERMINATION", "UNITS", "DESC"})
        add(s);
    // The standard is listed only when the hole names one.
    if (!h->getStandard().empty())
        add("STD");
}
