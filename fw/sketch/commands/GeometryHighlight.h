#pragma once
// The add-constraint command's remembered mirror line: its host curve is drawn
// in the grip colour while a pass runs with it and gets its own colour back on
// unhighlight, clear, set of another line and destruction, so that no curve
// keeps the grip colour whichever way the command ends.
#include "sketch/TsFwConstrainedGeometry.h"

class GeometryHighlight {
public:
    GeometryHighlight() = default;
    ~GeometryHighlight();
    GeometryHighlight(const GeometryHighlight&) = delete;
    GeometryHighlight& operator=(const GeometryHighlight&) = delete;

    // Unhighlights the line held, remembers the new one and highlights it.
    void set(const DbRef<TsFwConstrainedGeometry>& geometry);
    // Unhighlights and forgets.
    void clear();
    void highlight();
    void unhighlight();
    // "GRIPCOLOR" as a colour index (150 when it cannot be read).
    static short gripColor();

    const DbRef<TsFwConstrainedGeometry>& geometry() const { return mGeometry; }
    bool isHighlighted() const { return mHighlighted; }
    void setEnabled(bool on) { mEnabled = on; }

private:
    TsDbObjectId hostCurve() const;

    DbRef<TsFwConstrainedGeometry> mGeometry;
    bool mEnabled = false;
    bool mHighlighted = false;
    short mSavedColor = 256;
    TsDbObjectId mCurve; // the curve coloured, while highlighted
};
