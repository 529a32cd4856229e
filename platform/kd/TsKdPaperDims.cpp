/*
 * Replaces a view's paper dimensions with fresh transformed copies of its model dimensions. The
 * view and its sheet are opened for write first, so a failure there leaves everything as it was.
 * Each model dimension is then copied, given its text and display mode, and appended to the sheet.
 * The previous copies are erased only after that loop, because their display modes are read in it,
 * and the view finally receives the new list.
 */
#include "TsKdPaperDims.h"

#include "TsKdDimensionXProtocol.h"
#include "TsKdDwgView.h"

#include <tsdb/ResBufList.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbDimension.h>
#include <tsme/TsMeStatus.h>

#include <cmath>
#include <memory>

namespace {
// The extended data that holds a paper dimension's display mode.
constexpr const char* kDisplayApp = "FW_DIMVIEWDISP";

TsKdDimensionXProtocol* protocolOf(const TsDbDimension* d)
{
    return TsKdDimensionXProtocol::cast(d->isA()->queryX(TsKdDimensionXProtocol::desc()));
}
} // namespace

int tskdPlaceViewDimensions(const TsDbObjectId& viewId, std::string& why)
{
    TsKdDwgView* view = nullptr;
    if (viewId.isNull() || tsdbOpenObject(view, viewId, TsDb::kForWrite) != Tsrn::eOk) {
        why = "the view does not open";
        return TsMe::eFail;
    }
    TsDbBlockTableRecord* sheet = nullptr;
    if (view->getLayoutId().isNull() || tsdbOpenObject(sheet, view->getLayoutId(), TsDb::kForWrite) != Tsrn::eOk) {
        // The view is already open for write here, so this exit has to close it.
        view->close();
        why = "the view's layout does not open";
        return TsMe::eFail;
    }
    const TsGeMatrix3d toPaper = view->modelToPaper();
    const double scale = view->scale();
    const std::vector<TsDbObjectId> old = view->paperDimensions();
    std::vector<TsDbObjectId> placed;
    const std::vector<TsDbObjectId>& model = view->clientDimensions();
    for (std::size_t i = 0; i < model.size(); ++i) {
        TsDbDimension* source = nullptr;
        if (tsdbOpenObject(source, model[i], TsDb::kForRead) != Tsrn::eOk)
            continue;
        TsDbEntity* copy = nullptr;
        const Tsrn::ErrorStatus es = source->getTransformedCopy(toPaper, copy);
        // At a scale other than 1 the sheet measures the scaled length: the copy says
        // the model's value instead.
        std::string modelText;
        const std::string own = source->dimensionText();
        // Text that is empty or contains "<>" shows the measured value; any other text is a fixed
        // override and stays as copied.
        const bool measured = own.empty() || own.find("<>") != std::string::npos;
        // At scale 0.5 a model length of 100 measures 50 on the sheet, so the text is formatted
        // from the source's 100, while the source is still open.
        if (measured && std::fabs(scale - 1) > 1e-12)
            source->formatMeasurement(modelText, source->measurement(), own.c_str());
        source->close();
        // Owns the copy until the sheet takes it, so each `continue` below frees it.
        std::unique_ptr<TsDbEntity> owned(copy);
        auto* dim = dynamic_cast<TsDbDimension*>(copy);
        if (es != Tsrn::eOk || dim == nullptr)
            continue;
        if (!modelText.empty())
            dim->setDimensionText(modelText.c_str());
        // The mode chosen for the dimension on the sheet stays with it.
        ResBufList mode;
        if (i < old.size()) {
            TsDbObject* before = nullptr;
            if (tsdbOpenObject(before, old[i], TsDb::kForRead) == Tsrn::eOk) {
                mode = before->xData(kDisplayApp);
                before->close();
            }
        }
        TsDbObjectId id;
        if (sheet->appendTsDbEntity(id, dim) != Tsrn::eOk)
            continue;
        // The sheet's block now holds the entity, so the pointer must no longer delete it.
        owned.release();
        if (!mode.isEmpty())
            dim->setXData(mode);
        // Runs after the mode is attached, since the refresh applies it; a class without the
        // protocol is left as copied.
        if (TsKdDimensionXProtocol* p = protocolOf(dim))
            p->refreshDimViewDisplay(dim);
        dim->close();
        placed.push_back(id);
    }
    sheet->close();
    for (const TsDbObjectId& id : old) {
        TsDbObject* o = nullptr;
        if (tsdbOpenObject(o, id, TsDb::kForWrite) == Tsrn::eOk) {
            o->erase();
            o->close();
        }
    }
    view->setPaperDimensions(std::move(placed));
    view->close();
    return TsMe::eOk;
}
