// The features a suppression by feature type touches.
#include "feature/FwFeatureListUtil.h"

#include "feature/FwFeatureIdUtil.h"
#include "feature/FwPartRead.h"
#include "src/FwCurrentDoc.h"

#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwDepMgr.h"
#include "part/TsFwPart.h"

#include <tsrn/TsUtil.h>

#include <string>

namespace {

// A tool part takes part when it opens and lies in the drawing of the part
// that uses it (a part of an external reference does not).
bool inWorkingDrawing(const DbRef<TsFwPart>& tool, const TsDbDatabase* working)
{
    // The tool is tested through its reference first, so an unloaded one is turned away without
    // being opened.
    if (tool.isNull(1) || tool.isUnloaded())
        return false;
    DbRef<TsFwPart> p(tool.id(), TsDb::kForRead);
    return p.isOpen() && p->database() == working;
}

void printBaseFeatureLeftOut(const char* name)
{
    std::string text = messageOrDefault("\nBase feature (%s) removed from suppression set.", 120, 22);
    // The name goes in as text, never as a format.
    if (const std::size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, name);
    // Printing through "%s" keeps a percent sign in the feature's name from being read as a
    // format.
    tsutPrintf("%s", text.c_str());
}

} // namespace

// Appends to out and adds to parts without clearing either. The suppressed argument selects
// features already in that state: 0 collects the unsuppressed ones, anything else the suppressed
// ones. A part that cannot be read ends the call with nothing added.
void getFeaturesByType(unsigned long typeMask, const DbRef__TsFwPart& part, int suppressed,
                       TsMeDGrNodeTsMeDbRefArray& out, DbRefTsMeValSet<TsFwPart>& parts)
{
    if (part.isNull()) {
        DbRef<TsFwDepMgr> mgr(FwCurrentDoc::depMgrId(), TsDb::kForRead);
        if (mgr.isOpen())
            mgr->getOrderedParts(TsFwDepMgr::PartArray(), parts);
    } else {
        FwPartRead p(part.id());
        if (!p)
            return;
        DbRefTsMeValArray<TsFwPart> tools;
        p->getToolBodies(tools);
        for (int i = tools.length() - 1; i >= 0; --i)
            if (inWorkingDrawing(tools[i], p->database()))
                parts.add(tools[i].id());
        // The part goes in after its tool bodies, so its own features are visited after theirs
        // unless parts already held it.
        parts.add(part.id());
    }
    for (int n = 0; n < parts.length(); ++n) {
        int firstVolume = -1;
        TsFwFeatureTsMeDbRefArray features;
        {
            // The inner block ends the read access to the part before its features are opened;
            // only the index and the list are carried out of it.
            FwPartRead p(parts[n].id());
            if (p) {
                firstVolume = p->firstVolumeFeatureIndex();
                features = p->getAllFeatures();
            }
        }
        // Still -1 when the part could not be read or has no volume feature; either way the whole
        // part is passed over.
        if (firstVolume == -1)
            continue;
        for (int i = 0; i < features.length(); ++i) {
            DbRef__TsFwFeature f(features[i].id(), TsDb::kForRead);
            if (!f.isOpen() || (f->maskBit() & typeMask) == 0)
                continue;
            if (f->isSuppressed() != (suppressed != 0) || f->isVersioned() ||
                FwFeatureIds::featureIsKindOf(features[i], "TsFwConstrainedSketch") == 1)
                continue;
            // With firstVolume 2, matching features at 0, 1 and 2 are reported and left out, and
            // collection starts at 3.
            if (i <= firstVolume) {
                printBaseFeatureLeftOut(f->name());
                continue;
            }
            out.append(features[i].id());
        }
    }
}
