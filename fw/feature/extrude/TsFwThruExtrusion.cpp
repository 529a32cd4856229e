/*
 * Works out how far a tool body must be swept to leave the part, and checks a finished tool
 * against the part's box. Both static depth functions take a shortcut through box sizes when there
 * is no draft; with a draft they build the profile's wire, pass it to a search and delete it
 * afterwards. testToolBody measures tool and part in a frame whose Z axis is the sweep direction,
 * and a tool that is too short or misses the part only causes a printed warning. The midplane
 * class differs in its names and in clearing the draft dimension name on uninstall.
 */
#include "feature/extrude/TsFwThruExtrusion.h"

#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwComputeContext.h"
#include "feature/FwPartRead.h"
#include "feature/FwObjectRead.h"
#include "feature/extrude/FwExtrusionFrame.h"
#include "feature/extrude/FwToolBodyDepth.h"
#include "feature/extrude/TsFwExtrusionTraits.h"
#include "feature/TsFwFeature.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolTrimComputeData.h"
#include "part/TsFwPart.h"
#include "profile/TsFwProfile2d.h"

#include <gkr/api.h>
#include <gkr/sweep.h>
#include <tsme/TsMeDGrNode.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <string>

FW_DEFINE_DATABASE(TsFwThruExtrusion, TsFwBasicExtrusion, "FWTHRUEXTRUSION")
FW_DEFINE_DATABASE(TsFwMidplaneThruExtrusion, TsFwBasicExtrusion, "FWMIDPLANETHRUEXTRUSION")

namespace {
// Turns the draft angle from radians into degrees, so the zero test below applies resabs to
// degrees: 0.001 radians is compared as about 0.0573.
constexpr double kDegreesPerRadian = 57.29577951308232;

} // namespace

const char* TsFwThruExtrusion::uiName() const
{
    return isThinInfoPresent() ? messageOrDefault("ThinExtrusionThru", 14, 47)
                               : messageOrDefault("ExtrusionThru", 14, 35);
}

TsMeDBString TsFwThruExtrusion::userName() const
{
    return TsMeDBString(isThinInfoPresent() ? messageOrDefault("Thin ExtrusionThru", 14, 58)
                                            : messageOrDefault("Extrusion Through", 14, 16));
}

// The depth is zeroed first, so a failing wire build leaves 0 behind along with its status.
Fw::Status TsFwThruExtrusion::getToolBodyDepth(const TsFwExtrusionTraits& traits, const TsFwComputeContext& context,
                                               const sweep_options& options, const unit_vector& dir, FACE* startFace,
                                               double& depth)
{
    depth = 0;
    const DbRef<TsFwPart> part(traits.getPart().id());
    // Without a draft no wire is needed, and the function returns before one is built.
    if (real_equal(options.get_draft_angle() * kDegreesPerRadian, 0.0, resabs)) {
        depth = FwToolBodyDepth::boxDiagonalDepth(part, startFace);
        return Fw::eOk;
    }
    BODY* wire = nullptr;
    // A wire may have been handed out even though the status is an error, so it is released on
    // this path too.
    if (Fw::Status st = TsFwGenericTrimVol::getWire(context, traits.profile(), traits, wire); st != Fw::eOk) {
        if (wire != nullptr)
            api_del_entity(wire);
        return st;
    }
    // A successful build that gave no wire still reaches the search with null, whereas
    // getToolBodyDepthPre50 turns that case into eGenericError.
    const Fw::Status st = FwToolBodyDepth::searchThroughToolBodyDepth(part, wire, options, dir, depth);
    if (wire != nullptr)
        api_del_entity(wire);
    return st;
}

Fw::Status TsFwThruExtrusion::getToolBodyDepthPre50(const TsFwExtrusionTraits& traits,
                                                    const TsFwComputeContext& context, const sweep_options& options,
                                                    const unit_vector& dir, FACE* startFace, double& depth)
{
    depth = 0;
    const DbRef<TsFwPart> part(traits.getPart().id());
    if (real_equal(options.get_draft_angle() * kDegreesPerRadian, 0.0, resabs)) {
        depth = FwToolBodyDepth::boxDiagonalDepth(part, startFace);
        return Fw::eOk;
    }
    BODY* wire = nullptr;
    {
        // A profile already open for reading is used through the peeked pointer; otherwise it is
        // opened here, and a null profile id or a failed open ends the call. The reference goes
        // out of scope before the depth search starts.
        auto* open = TsFwProfile2d::cast(tsmePeekObject(traits.profile().id()));
        DbRef<TsFwProfile2d> opened;
        if (open == nullptr || !open->isReadEnabled()) {
            opened.setId(traits.profile().id());
            if (traits.profile().isNull() || opened.open(TsDb::kForRead) != Tsrn::eOk)
                return Fw::eGenericError;
            open = opened.get();
        }
        Fw::Status st = open->getWire(wire, 1, nullptr, -1);
        // For an array instance the wire has to be moved to the place of that instance before the
        // search measures it against the part.
        if (st == Fw::eOk)
            st = TsFwGenericTrimVol::applyPatternTransform(wire, context);
        if (st != Fw::eOk || wire == nullptr) {
            if (wire != nullptr)
                api_del_entity(wire);
            // A missing wire with a good status becomes eGenericError, so past this point the wire
            // is not null and can be deleted without a test.
            return st != Fw::eOk ? st : Fw::eGenericError;
        }
    }
    const Fw::Status st = FwToolBodyDepth::searchToolBodyDepthPre50(part, wire, options, dir, depth);
    api_del_entity(wire);
    return st;
}

Fw::Status TsFwThruExtrusion::testToolBody(TsFwVolTrimComputeData& data)
{
    BODY* tool = data.toolBody();
    unit_vector d(0, 0, 1);
    if (tool == nullptr || getStartDirection(d) != Fw::eOk)
        return Fw::eGenericError;
    DbRef<TsFwPart> partRef;
    std::string featureName;
    {
        // The part id and the name are copied out within this block, so the feature is not kept
        // open while the blank body is fetched. A feature with an empty name is reported under its
        // uiName.
        FwObjectRead<TsFwFeature> f(feature().id());
        if (!f)
            return Fw::eGenericError;
        partRef.setId(f->partId());
        featureName = f->name()[0] != '\0' ? f->name() : uiName();
    }
    BODY* blank = nullptr;
    if (Fw::Status st = TsFwComputeContext::getRootBlankBody(partRef, blank); st != Fw::eOk)
        return st;
    // Both boxes in the extrusion frame, where the tool runs along +Z.
    const transf frame = FwExtrude::extrusionFrame(d);
    box toolBox, partBox;
    if (Fw::Status st = FwExtrude::frameBox(tool, frame, toolBox); st != Fw::eOk)
        return st;
    if (Fw::Status st = FwExtrude::frameBox(blank, frame, partBox); st != Fw::eOk)
        return partBox.empty() ? Fw::eOk : st; // a part without material: nothing to go through
    const std::string partName = TsFwPart::listingName(partRef.id());
    // A tool clear of the part leaves it as it was: say so rather than nothing.
    if (!(partBox && toolBox)) {
        tsutPrintf("\nWarning - the extrusion (%s) misses the part (%s); the part is unchanged.\n", featureName.c_str(),
                   partName.c_str());
        return Fw::eOk;
    }
    // Only the far end is compared: a part reaching z = 10 with a tool ending at z = 8 gives the
    // warning, while ends that agree within resabs do not.
    if (partBox.high().z() - resabs > toolBox.high().z())
        tsutPrintf(messageOrDefault(
                       "\nWarning - the extrusion (%1$s) may not go all the way through the part (%2$s).\n", 14, 15),
                   featureName.c_str(), partName.c_str());
    return Fw::eOk;
}

const char* TsFwMidplaneThruExtrusion::uiName() const
{
    return isThinInfoPresent() ? messageOrDefault("ThinExtrusionMidThru", 14, 50)
                               : messageOrDefault("ExtrusionMidThru", 14, 44);
}

TsMeDBString TsFwMidplaneThruExtrusion::userName() const
{
    return TsMeDBString(isThinInfoPresent() ? messageOrDefault("Thin ExtrusionMidThru", 14, 61)
                                            : messageOrDefault("Extrusion Midplane Through", 14, 45));
}

Fw::Status TsFwMidplaneThruExtrusion::unInstall()
{
    // The base goes first; if it fails, the draft dimension name is kept.
    if (Fw::Status st = TsFwBasicExtrusion::unInstall(); st != Fw::eOk)
        return st;
    clearDraftDimName();
    return Fw::eOk;
}
