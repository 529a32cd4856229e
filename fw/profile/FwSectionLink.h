#pragma once
// What a drawing section keeps of the cut it is made along: a profile of the
// part (a cut line, a break line or another profile) or a cut line drawn in
// paper space, and the part occurrence it shows. The offset, aligned and
// breakout sections hold one each and share its erase, clone and filing.
#include "app/TsFwVersion.h"
#include "part/TsFwPartInstance.h"

#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsrnErrorStatus.h>

#include <cstdint>

class BODY;
class TsDbDatabase;
class TsDbDwgFiler;
class TsDbIdMapping;
class TsGeMatrix3d;
class TsGeVector3d;

namespace FwProfile {

// The sketch a cloned drawing section is cut along: with "KVSECTIONCOPY" on
// and the profile in `database`, a copy (group, geometry, constraints) in the
// same part that follows no model edge; else, and when the copy's loops run
// along the model, the profile itself (shared). 0 with `out` set; 5000 for a
// null or erased profile, else the copy's failure (out null).
int copySketchForSection(const TsDbObjectId& profile, TsDbDatabase* database, TsDbObjectId& out);

// The modeller version a section record was filed by: the drawing's for a file
// filer, the running module's for every other filer.
TsFwVersion filedVersion(const TsDbDwgFiler* filer, TsDbDatabase* database);

// What drawings of older modeller versions filed of a link, on a file filer
// (every other filer carries the whole link): the part occurrence and the
// paper-space cut line from their versions on, and within [matrixFrom,
// matrixTo] a matrix after the profile that is read and dropped.
struct LinkLayout {
    TsFwVersion instanceFrom;
    TsFwVersion psCutlineFrom;
    bool droppedMatrix = false;
    TsFwVersion matrixFrom, matrixTo;
};

struct SectionLink {
    TsDbObjectId profile;
    TsFwPartInstance instance;
    TsDbObjectId psCutline;

    // The section goes for good: a cut line or break line loses a user, any
    // other profile is unconsumed; without a profile the paper-space cut line
    // is erased.
    void release() const;
    // The link of a clone: a copy of the profile's sketch registered with the
    // clone (none when the copy fails), or the paper-space cut line cloned
    // along; the clone's status.
    Tsrn::ErrorStatus cloneInto(SectionLink& clone, TsDbDatabase* database, TsDbIdMapping& idMap) const;

    // The paper-space cut line's validity (true without one), its move, and
    // its showing for an edit over the parent view (false without one).
    bool cutlineValid() const;
    void move(const TsGeVector3d& offset) const;
    bool showForEditing(const TsDbObjectId& section) const;
    // The wire the section cuts with: the profile's wire, else the paper-space
    // cut line's; null when there is none or it fails. The caller owns it.
    BODY* cutWire() const;
    // The same in model space: a profile's wire moved by the part occurrence's
    // transform (a drawn cut line is there already); null when that fails.
    BODY* modelWire() const;
    // The profile's sketch frame in model space (the part occurrence's transform
    // applied); false without a profile or when it does not open.
    bool sketchFrame(TsGeMatrix3d& frame) const;

    // Drawings older than 5.0.0.8 counted no section's use of its cut: once such a
    // drawing is read the profile gets its use (a break line of a drawing older than
    // 4.0.0.11 is consumed too). Nothing for a newer drawing or a profile that is
    // null or erased; false when the profile cannot be opened.
    bool restoreOlderUse(const TsFwVersion& drawn) const;

    void write(TsDbDwgFiler* filer) const;
    // Reads the link as `version` filed it; fields the layout left out keep their
    // empty values. The filer's error (a cut-short record, a damaged part
    // occurrence) leaves the link as it was.
    Tsrn::ErrorStatus read(TsDbDwgFiler* filer, const TsFwVersion& version, const LinkLayout& layout);
};

// A profile's sketch frame in its part's space (its constraint group's local-to-world
// matrix); false without a profile or when it or its group does not open.
bool sketchLocalToWorld(const TsDbObjectId& profile, TsGeMatrix3d& localToWorld);

} // namespace FwProfile
