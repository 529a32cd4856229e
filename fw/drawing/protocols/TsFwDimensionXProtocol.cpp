/*
 * Keeps a sketch dimension's display mode in extended data and has applyDimViewMode turn that mode
 * into text. Setting a mode stores it and applies it; refreshing reads the stored one and applies
 * it again. Both do nothing unless the dimension carries sketch-dimension data, which
 * attachDimensionData can record or remove. The protocol registers its maker function when the
 * module's static objects are initialised.
 */
#include "drawing/protocols/TsFwDimensionXProtocol.h"

#include "drawing/protocols/FwDimViewMode.h"

#include "app/FwProtocolExtensions.h"
#include "params/TsFwParam.h"
#include "sketch/FwSketchDimXdata.h"

#include <tsdb/ResBufList.h>
#include <tsdb/entities/TsDbDimension.h>
#include <tsme/DbRef.h>
#include <tsme/DbUtil.h>

FW_DEFINE_DRAWING_VIEW_EXTENSION(TsFwDimensionXProtocol, TsKdDimensionXProtocol)

namespace {
// The dimension class's row under the dimension protocol.
constexpr int kDimensionRow = 13;

TsRxObject* makeProtocol() { return new TsFwDimensionXProtocol; }

bool isSketchDimension(const TsDbDimension* d) { return !d->xData(kSketchDimApp).isEmpty(); }

// The application's data written alone: the data goes.
void removeApp(TsDbObject* object, const char* app)
{
    ResBufList list;
    list.append(1001, std::string(app));
    object->setXData(list);
}
} // namespace

void TsFwDimensionXProtocol::setDimViewDisplay(TsDbDimension* dimension, int mode)
{
    if (dimension == nullptr || !isSketchDimension(dimension))
        return;
    ResBufList data = dimension->xData(kDimViewDispApp);
    if (data.isEmpty()) {
        if (mode != 0) {
            // Storing comes before applying: if the application name is not accepted, the text
            // stays as it is, in step with the absent mode.
            if (DbUtil::validateAppId(dimension->database(), kDimViewDispApp) != Tsrn::eOk)
                return;
            ResBufList list;
            list.append(1001, std::string(kDimViewDispApp));
            list.append(1070, std::int64_t(mode));
            dimension->setXData(list);
            FwDrawing::applyDimViewMode(dimension, mode);
            return;
        }
        // A text naming the parameter ("name=...") goes back to the measurement.
        const std::string text = dimension->dimensionText();
        // An empty text, or one that contains "<>", already shows the measurement and is left
        // alone.
        if (text.empty() || text.find("<>") != std::string::npos)
            return;
        TsDbObjectId part, paramId;
        if (getParameterFromDimension(dimension, part, paramId) != 0)
            return;
        const DbRef<TsFwParam> param(paramId, TsDb::kForRead);
        // The "=" is part of the match, so for parameter d1 the text "d1=25" is reset while
        // "d12=25" is not.
        if (param.isOpen() && text.rfind(param->name() + "=", 0) == 0) {
            dimension->setDimensionText("<>");
            dimension->recomputeDimBlock();
        }
        return;
    }
    TsResBufItem* value = data.find(1070);
    // The mode is unchanged, so the extended data is not rewritten, but the text is still rebuilt
    // because the parameter's name or value may have changed.
    if (value != nullptr && value->asInt() == mode) {
        FwDrawing::applyDimViewMode(dimension, mode);
        return;
    }
    if (value != nullptr)
        value->value = std::int64_t(mode);
    else
        data.append(1070, std::int64_t(mode));
    if (DbUtil::validateAppId(dimension->database(), kDimViewDispApp) != Tsrn::eOk)
        return;
    dimension->setXData(data);
    FwDrawing::applyDimViewMode(dimension, mode);
    // Absent data stands for mode 0, so the entry goes once the text is restored. The next call
    // then takes the branch for empty data above.
    if (mode == 0)
        removeApp(dimension, kDimViewDispApp);
}

void TsFwDimensionXProtocol::refreshDimViewDisplay(TsDbDimension* dimension)
{
    if (dimension == nullptr || !isSketchDimension(dimension))
        return;
    const ResBufList data = dimension->xData(kDimViewDispApp);
    if (data.isEmpty())
        return;
    const TsResBufItem* value = data.find(1070);
    const std::int64_t stored = value != nullptr ? value->asInt() : 0;
    // The range is tested on the 64-bit value, before it is narrowed to int. applyDimViewMode
    // ignores modes outside 0 to 2, so passing one on would leave the old text standing.
    FwDrawing::applyDimViewMode(dimension, stored < 0 || stored > 2 ? 0 : static_cast<int>(stored));
}

void TsFwDimensionXProtocol::attachDimensionData(bool isParameter, TsDbObject* object, const TsDbObjectId& part,
                                                 const TsDbObjectId& parameter)
{
    if (object == nullptr)
        return;
    if (isParameter) {
        (void)addParameterData(part, DbRef<TsFwParam>(parameter), object);
        return;
    }
    // Without this data isSketchDimension is false, so later display calls leave the object alone.
    removeApp(object, kSketchDimApp);
}

namespace FwDimensionX {
void install()
{
    // A local static makes the registration run once, however often install() is called.
    static const bool installed =
        FwProtocolExtensions::setRowMaker(FwProtocolExtensions::Table::kProtocol, kDimensionRow, &makeProtocol);
    (void)installed;
}
} // namespace FwDimensionX

namespace {
// Initialising this constant is what calls install() at load time; its value is not used.
const bool gInstalled = (FwDimensionX::install(), true);
}
