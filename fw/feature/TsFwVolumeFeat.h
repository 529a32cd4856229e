#pragma once
// Base of every feature that adds a volume to a part body, removes it or
// intersects it with it. It keeps nothing of its own beyond the construction
// feature; it answers how its volume meets the part: closed on itself or not,
// and the boolean operation it applies.
#include "feature/TsFwConstructionFeat.h"

class TsMeDBString;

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

    // For the assembly modules: the assembly modeller makes a part from the
    // active part, and the last feature of exactly `featureClass` in the new
    // part turns to its complement (a volume feature intersects, any other
    // feature reverses its side) and is queued for the update. Without the
    // assembly modeller nothing happens (0). Without a name it is asked at the
    // command line; an empty answer, no active part or a refusal of the
    // assembly modeller: 5000.
    static Fw::Status doSplit(const TsRxClass* featureClass, const TsMeDBString* name);
};

using DbRef__TsFwVolumeFeat = DbRef<TsFwVolumeFeat>;
