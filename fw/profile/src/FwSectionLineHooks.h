#pragma once
// The answers cut lines and break lines give the common programming interface:
// which host entities show their sketch, whether those are visible, and
// hiding or showing the sketch.
#include "app/FwSectionLines.h"
#include "profile/TsFwProfile2d.h"

namespace FwProfile {

// True when the entity is the host curve of a geometry record of the profile's sketch.
bool sketchShowsEntity(const TsFwProfile2d& profile, const TsDbObjectId& entity);
// The visibility of the first host curve of the sketch; 1 (invisible) without one.
// Highlights (flag set) or unhighlights the sketch for the active part
// instance and every host entity that shows its geometry.
void highlightSketch(TsFwProfile2d& profile, int flag);
int sketchVisibility(const TsFwProfile2d& profile);

template <class Line>
void installSectionLineHooks(FwSectionLines::Kind kind)
{
    FwSectionLines::Hooks h;
    h.isLine = [](const TsDbObject* o) { return Line::cast(o) != nullptr; };
    h.holdsEntity = [](const TsDbObjectId& line, const TsDbObjectId& entity) {
        DbRef<Line> l(line, TsDb::kForRead);
        return l.isOpen() && sketchShowsEntity(*l.get(), entity);
    };
    h.visibility = [](const TsDbObjectId& line, int& visibility) {
        DbRef<Line> l(line, TsDb::kForRead);
        if (!l.isOpen())
            return static_cast<int>(l.openStatus());
        visibility = sketchVisibility(*l.get());
        return 0;
    };
    h.show = [](const TsDbObjectId& line, int flag) {
        DbRef<Line> l(line, TsDb::kForWrite);
        if (!l.isOpen())
            return static_cast<int>(l.openStatus());
        if (flag == 1) {
            l->blank();
            l->consume();
        } else {
            l->unblank();
            l->unconsume();
        }
        return 0;
    };
    h.highlight = [](const TsDbObjectId& line, int flag) {
        DbRef<Line> l(line, TsDb::kForWrite);
        if (!l.isOpen())
            return static_cast<int>(l.openStatus());
        highlightSketch(*l.get(), flag);
        return 0;
    };
    FwSectionLines::install(kind, h);
}

} // namespace FwProfile
