#pragma once
#include <cstdint>
#include <tsdb/TsDbObjectId.h>

// Properties applied to the primitives drawn after they are set.
class TsGiSubEntityTraits {
public:
    virtual ~TsGiSubEntityTraits() = default;
    virtual void setColor(short colorIndex) = 0;
    virtual short color() const = 0;
    virtual void setLayer(const TsDbObjectId& layerId) = 0;
    virtual TsDbObjectId layerId() const = 0;
    virtual void setLineType(const TsDbObjectId& linetypeId) = 0;
    virtual TsDbObjectId lineTypeId() const = 0;
    virtual void setLineWeight(int lineWeight) = 0;
    virtual int lineWeight() const = 0;
    virtual void setLineTypeScale(double scale) = 0;
    virtual double lineTypeScale() const = 0;
    // Marker the picks of the following primitives report (graphics system marker).
    virtual void setSelectionMarker(std::intptr_t marker) = 0;
    virtual std::intptr_t selectionMarker() const = 0;
};

// Traits an entity sets before it is drawn (setAttributes); the same settable properties.
class TsGiDrawableTraits : public TsGiSubEntityTraits {};
