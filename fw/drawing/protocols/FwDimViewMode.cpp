/*
 * Rewrites a sketch dimension's text for a display mode, taking name and value from the driving
 * parameter and parking the original text in extended data so that mode 0 can bring it back. The
 * checks come before the first write, so a refused call changes nothing.
 */
#include "drawing/protocols/FwDimViewMode.h"

#include "params/TsFwParam.h"
#include "sketch/FwSketchDimXdata.h"

#include <tsdb/ResBufList.h>
#include <tsdb/entities/TsDbDimension.h>
#include <tsme/DbRef.h>
#include <tsme/DbUtil.h>

namespace FwDrawing {

void applyDimViewMode(TsDbDimension* dimension, int mode)
{
    if (dimension == nullptr || mode < 0 || mode > 2 || !dimension->isWriteEnabled())
        return;
    TsDbObjectId partId, paramId;
    if (getParameterFromDimension(dimension, partId, paramId) != 0)
        return;
    const DbRef<TsFwParam> param(paramId, TsDb::kForRead);
    if (!param.isOpen())
        return;
    const ResBufList kept = dimension->xData(kDimViewTextApp);
    const TsResBufItem* keptText = kept.find(1000);
    std::string text;
    if (mode == 0) {
        text = keptText != nullptr ? keptText->asString() : "<>";
        if (keptText != nullptr) {
            ResBufList remove;
            remove.append(1001, std::string(kDimViewTextApp));
            dimension->setXData(remove);
        }
    } else {
        // The dimension's own text is kept the first time another mode replaces it.
        if (keptText == nullptr && DbUtil::validateAppId(dimension->database(), kDimViewTextApp) == Tsrn::eOk) {
            // Going from mode 1 to 2 finds the kept text and skips this; otherwise the parameter's
            // name would be stored as the original.
            ResBufList keep;
            keep.append(1001, std::string(kDimViewTextApp));
            keep.append(1000, dimension->dimensionText());
            dimension->setXData(keep);
        }
        // A parameter d1 with the value string 25 shows "d1" in mode 1 and "d1=25" in mode 2.
        text = mode == 1 ? param->name() : param->name() + "=" + param->valueString();
    }
    dimension->setDimensionText(text.c_str());
    dimension->recomputeDimBlock();
}

} // namespace FwDrawing
