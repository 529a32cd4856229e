#pragma once
// Growable array of feature ids for pickers and selection sets: a logical length
// within a capacity of allocated slots.
#include "feature/TsFwFeatureId.h"

#include <vector>

class TsFwFeatureIdTsMeValArray {
public:
    int length() const { return mLength; }
    int logicalLength() const { return mLength; }
    int physicalLength() const { return static_cast<int>(mSlots.size()); }
    bool isEmpty() const { return mLength == 0; }
    TsFwFeatureId& operator[](int i) { return mSlots.at(static_cast<std::size_t>(i)); }
    const TsFwFeatureId& operator[](int i) const { return mSlots.at(static_cast<std::size_t>(i)); }
    int append(const TsFwFeatureId& id);
    // Grows the capacity (never shrinks it).
    void setPhysicalLength(int n);
    // Shortens or lengthens within the capacity (growing it when needed).
    void setLogicalLength(int n);
    // Shifts the later elements down one and resets the freed last slot; false for an
    // index outside the length or an array without storage.
    bool removeAt(int index);
    // Resets every slot between the length and the capacity to an empty id.
    void clearUnusedSlots();

private:
    std::vector<TsFwFeatureId> mSlots;
    int mLength = 0;
};
