/*
 * Switches a dimension between its own text and a text built from its parameter. The first switch
 * to a parameter text stores the current override in the dimension's extended data; the switch
 * back to mode 0 reads it, deletes the stored copy and puts it back, so the next round starts by
 * saving afresh.
 */
#include "sketch/commands/FwViewDimensionText.h"

#include "sketch/FwDimDisplayText.h"
#include "sketch/commands/FwDimLookup.h"

#include "feature/TsFwFeature.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"

#include <tsdb/ResBufList.h>
#include <tsdb/entities/TsDbDimension.h>
#include <tsme/DbUtil.h>

namespace {
constexpr const char* kApp = "FW_DIMVIEWTEXT";

bool keptText(const TsDbDimension* dimension, std::string& text)
{
    const ResBufList data = dimension->xData(kApp);
    for (const TsResBufItem& item : data.items())
        if (item.code == 1000) {
            text = item.asString();
            return true;
        }
    return false;
}
} // namespace

Tsrn::ErrorStatus saveViewDimensionText(TsDbDimension* dimension)
{
    if (dimension == nullptr)
        return Tsrn::eNullObjectPointer;
    // A second save would store the parameter text: going from mode 1 to mode 2, the override is
    // already name=expression.
    if (!dimension->xData(kApp).isEmpty())
        return Tsrn::eOk;
    const Tsrn::ErrorStatus es = DbUtil::validateAppId(dimension->database(), kApp);
    if (es != Tsrn::eOk)
        return es;
    ResBufList data;
    data.append(TsResBufItem(1001, std::string(kApp)));
    data.append(TsResBufItem(1000, dimension->dimensionText()));
    return dimension->setXData(data);
}

Tsrn::ErrorStatus restoreViewDimensionText(TsDbDimension* dimension, std::string& text)
{
    if (dimension == nullptr)
        return Tsrn::eNullObjectPointer;
    const Tsrn::ErrorStatus es = DbUtil::validateAppId(dimension->database(), kApp);
    if (es != Tsrn::eOk)
        return es;
    // With no usable kept text, an override such as "L <>" stays, since it still shows the
    // measured value, while "d1=5" gives way to plain "<>".
    if (!keptText(dimension, text) || text.empty()) {
        const std::string own = dimension->dimensionText();
        text = own.find("<>") != std::string::npos ? own : "<>";
    }
    // The application alone removes its data.
    ResBufList data;
    data.append(TsResBufItem(1001, std::string(kApp)));
    return dimension->setXData(data);
}

void setViewDimensionText(TsDbDimension* dimension, int viewMode)
{
    if (dimension == nullptr || viewMode < 0 || viewMode > 2)
        return;
    DbRef<TsFwPart> part;
    DbRef<TsFwParam> param;
    DbRef<TsFwFeature> feature;
    // The lookup opens the dimension for read: the caller's write access steps down meanwhile.
    const bool wasWrite = dimension->isWriteEnabled() && dimension->downgradeOpen() == Tsrn::eOk;
    const Fw::Status found = getParameterFromDimension(dimension->objectId(), part, param, feature);
    // Write access must be back before the text and extended data below are changed, and also when
    // the lookup fails, as the caller opened the dimension for write.
    if (wasWrite)
        dimension->upgradeOpen();
    if (found != Fw::eOk)
        return;
    std::string text;
    if (viewMode == 0) {
        if (restoreViewDimensionText(dimension, text) != Tsrn::eOk || text.empty())
            return;
    } else {
        // Saving comes before setDimensionText, which replaces the override.
        if (saveViewDimensionText(dimension) != Tsrn::eOk)
            return;
        buildParamDimensionText(param, viewMode == 1 ? 2 : 3, false, text);
    }
    dimension->setDimensionText(text.c_str());
    dimension->recomputeDimBlock();
}

Tsrn::ErrorStatus changeDimDisplayText(const std::string& text, ResBufList& entityData)
{
    entityData.setItem(1, text);
    return entityData.updateItem();
}
