#pragma once
// A dimension shown on the model for a feature's driving parameter: a host
// dimension in model space of the part's drawing, in the grip colour, marked
// as temporary graphics and carrying the part and the parameter it shows (so
// the modify-dimension command changes the parameter through it). Features
// keep the entity's name and take the dimension away again.
#include "depmgr/FwStatus.h"

#include <tsdb/TdsName.h>
#include <tsge/TsGeVector3d.h>
#include <tsme/DbRef.h>

class TsDbDimension;
class TsFwParam;

namespace FwVolume {

// The view the dimensions are laid out for: the direction towards the viewer
// (VIEWDIR) and the view's x and y directions, all unit length.
struct ModelView {
    TsGeVector3d dir, x, y;
};
ModelView currentModelView();

// The pick box in drawing units: PICKBOX x VIEWSIZE / the screen's height.
double pickUnit();
// The colour index of GRIPCOLOR, the colour of what the edits show.
int gripColor();

// Adds the dimension (owned from here on) and records it; `name` becomes its
// entity name. 5000 when it cannot be added (it is deleted then, name {0, 0}).
Fw::Status showModelDimension(TsDbDimension* dimension, const TsDbObjectId& part, const DbRef<TsFwParam>& param,
                              TdsName& name);
// Takes a shown dimension (or text) away (nothing for {0, 0} or a name of
// nothing); the name is reset.
void removeModelDimension(TdsName& name);

} // namespace FwVolume
