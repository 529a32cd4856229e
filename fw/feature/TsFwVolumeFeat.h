#pragma once
// Base of every feature that adds a volume to a part body, removes it or
// intersects it with it. It keeps nothing of its own beyond the construction
// feature; it answers how its volume meets the part: closed on itself or not,
// and the boolean operation it applies.
#include "feature/TsFwConstructionFeat.h"

class TsFwVolumeFeat : public TsFwConstructionFeat {
    FW_DECLARE_MEMBERS(TsFwVolumeFeat);

    // Boolean operations; the numbers are filed and passed between features.
    enum OperationType : int {
        kBase = 0,
        kCut = 1,
        kJoin = 2,
        kIntersect = 3,
        kCutAlternate = 4,
        kNoOperation = 7,
    };

    TsFwVolumeFeat();
    // The first volume of a part that has no body yet puts the part on the
    // drawing's current layer (not while a deep clone makes the feature).
    TsFwVolumeFeat(const DbRef__TsFwPart& part, bool install);
    ~TsFwVolumeFeat() override;

    // 1 when the volume is closed on itself (a full revolution).
    virtual int closed() const { return 0; }
    virtual void setOperationType(OperationType) {}
    virtual OperationType operationType() const { return kNoOperation; }
};

using DbRef__TsFwVolumeFeat = DbRef<TsFwVolumeFeat>;
