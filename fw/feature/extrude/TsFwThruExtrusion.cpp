#include "feature/extrude/TsFwThruExtrusion.h"

#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwComputeContext.h"
#include "feature/FwPartRead.h"
#include "feature/extrude/FwExtrusionFrame.h"
#include "feature/extrude/FwTrialSweep.h"
#include "feature/TsFwFeature.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolTrimComputeData.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <tsme/TsMeDGrNode.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <string>

FW_DEFINE_DATABASE(TsFwThruExtrusion, TsFwBasicExtrusion, "FWTHRUEXTRUSION")
FW_DEFINE_DATABASE(TsFwMidplaneThruExtrusion, TsFwBasicExtrusion, "FWMIDPLANETHRUEXTRUSION")

namespace {
// The part's body box; the part may be open for write while it computes.
bool partBox(const DbRef<TsFwPart>& part, box& out)
{
    if (TsFwComputeContext::getRootBlankBodyBox(part, out) == Fw::eOk && !out.empty())
        return true;
    FwPartRead p(part.id());
    if (!p || p->getBody() == nullptr)
        return false;
    out = get_body_box(p->getBody());
    return !out.empty();
}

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

Fw::Status TsFwThruExtrusion::throughDepth(const DbRef<TsFwPart>& part, FACE* face, const unit_vector& dir,
                                           const sweep_options& options, double& depth)
{
    depth = 0;
    box b;
    if (!partBox(part, b) || face == nullptr)
        return Fw::eGenericError;
    if (options.get_draft_angle() == 0.0) {
        b |= get_face_box(face);
        depth = 4.0 * (b.high() - b.low()).len();
        return Fw::eOk;
    }
    ENTITY_LIST vertices;
    api_get_vertices(face, vertices);
    if (vertices.count() == 0)
        return Fw::eGenericError;
    const position root = static_cast<VERTEX*>(vertices.first())->geometry()->coords();
    const position lo = b.low(), hi = b.high();
    for (int i = 0; i < 8; ++i) {
        const position corner((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z());
        depth = std::fmax(depth, std::fabs((corner - root) % dir));
    }
    if (depth <= resabs)
        return Fw::Status(5001);
    depth += 0.0001;
    return FwTrialSweep::sweepableDepth(face, dir, options, depth);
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
        const auto* f = TsFwFeature::cast(tsmePeekObject(feature().id()));
        DbRef<TsFwFeature> opened;
        if (f == nullptr) {
            opened.setId(feature().id());
            if (opened.open(TsDb::kForRead) == Tsrn::eOk)
                f = opened.get();
        }
        if (f == nullptr)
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
    const std::string partName = partRef.id().handle().toString();
    // A tool clear of the part leaves it as it was: say so rather than nothing.
    if (!(partBox && toolBox)) {
        tsutPrintf("\nWarning - the extrusion (%s) misses the part (%s); the part is unchanged.\n", featureName.c_str(),
                   partName.c_str());
        return Fw::eOk;
    }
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
    if (Fw::Status st = TsFwBasicExtrusion::unInstall(); st != Fw::eOk)
        return st;
    clearDraftDimName();
    return Fw::eOk;
}
