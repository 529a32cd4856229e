#pragma once
// The chain of containing features of a feature id, from the owner (outermost)
// inwards. The list owns its links: copying copies every link through its own
// class, removing a link deletes it.
#include "depmgr/FwStatus.h"
#include "feature/TsFwParentFeatureId.h"

class TsFwParentFeatureIdList {
public:
    TsFwParentFeatureIdList() = default;
    TsFwParentFeatureIdList(const TsFwParentFeatureIdList& other);
    TsFwParentFeatureIdList& operator=(const TsFwParentFeatureIdList& other);
    ~TsFwParentFeatureIdList();

    TsFwParentFeatureId* getStart() const { return mpStart; }
    TsFwParentFeatureId* start() const { return mpStart; }
    TsFwParentFeatureId* end() const { return mpEnd; }
    int nbrParents() const { return mCount; }

    // A copy of the link (or of every link of the other list) after the last link.
    void push(const TsFwParentFeatureId& link);
    void push(const TsFwParentFeatureIdList& other);
    // A copy of the link (or of the other list, in its order) before the first link.
    void append(const TsFwParentFeatureId& link);
    void append(const TsFwParentFeatureIdList& other);
    // Remove the last (pop) or the first (remove) link; the caller deletes the copy
    // returned. Null for an empty list.
    TsFwParentFeatureId* pop();
    TsFwParentFeatureId* remove();
    // Removes one link from the end for each link of the other list, while the
    // features agree from the end; 5000 when they do not or this list runs out.
    Fw::Status pop(const TsFwParentFeatureIdList& other);
    void clear();

    DbRef__TsFwFeature ownerFeature() const;
    // Sets link i's feature to features[i] for the common length.
    void parentFeatures(const TsFwFeatureTsMeDbRefArray& features);
    // 1 when the other list is a prefix of this one (an empty one always is).
    int areAncestors(const TsFwParentFeatureIdList& other) const;

    int compare(const TsFwParentFeatureIdList& other) const;
    // Link by link; a trailing first-instance pattern link on one side is ignored.
    int operator==(const TsFwParentFeatureIdList& other) const;
    bool isExactlyEqualTo(const TsFwParentFeatureIdList& other) const;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer);
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;

private:
    void unlinkAndDelete(TsFwParentFeatureId* link);

    TsFwParentFeatureId* mpStart = nullptr;
    TsFwParentFeatureId* mpEnd = nullptr;
    int mCount = 0;
};
