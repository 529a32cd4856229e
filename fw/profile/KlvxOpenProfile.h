#pragma once
// A profile of open chains of sketch geometry (ribs, thin walls, open
// extrusions): one descriptor per chain, the chain number as its loop index,
// filed exactly as a closed profile. The chains run between end nodes of the
// sketch graph; a sketch that branches or holds a closed loop is refused. What
// a chain becomes (a split of the part box, a thin-wall outline) is the
// visitor's business; without one the profile answers its bare chain wires.
#include "profile/TsFwClosedProfile2d.h"

class KlvxOpenProfile : public TsFwClosedProfile2d {
public:
    FW_DECLARE_DATABASE_MEMBERS(KlvxOpenProfile);

    KlvxOpenProfile() = default;
    KlvxOpenProfile(const DbRef__TsFwPart& part, const TsDbObjectId& plane, const DbRef<TsFwConstraintGroup>& group,
                    const TsFwProfileDescriptorTsMePtrList& descriptors);

    // One new descriptor per chain (loop index 0, 1, ...); false, with the list
    // emptied, when two chains share an end node (the sketch branches).
    // The profile as an open profile, open for read: the object itself when the
    // caller (the update) already holds it open, else opened into `opened`; null
    // when it is none.
    static KlvxOpenProfile* openForRead(const DbRef<TsFwClosedProfile2d>& profile, DbRef<KlvxOpenProfile>& opened);
    static bool findOpenChains(const DbRef<TsFwConstraintGroup>& group, TsFwProfileDescriptorTsMePtrList& out);
    static int selectProfile(const DbRef<TsFwConstraintGroup>& group, TsFwProfileDescriptorTsMePtrList& out);
    // 0; 5149 when the sketch holds a closed loop; 5142 when no chain was found.
    static Fw::Status selectProfileWithStatus(const DbRef<TsFwConstraintGroup>& group,
                                              TsFwProfileDescriptorTsMePtrList& out);

    // With a visitor: its bodies as one wire body (5000 when it made none, 5067
    // when asked to check and a wire crosses itself). Without: the chains.
    Fw::Status getWire(BODY*& out, int checkSelfIntersection, SketchVisitor* visitor, int loop) override;
    // The visitor's sheets; 5000 when it made none (always without a visitor).
    Fw::Status getLaminarBodies(ENTITY_LIST& out, bool keepSheet, SketchVisitor* visitor) override;
    void accept(SketchVisitor* visitor);
    // True when some chain of two or more edges ends where it starts.
    bool isClosed() const;
    // 1 unless a bend consumes the profile (no bend kind exists yet).
    int isConstrainedGeometryValid() const;

    TsMeDBString userName() const override;
    const char* uiName() const override;
};
