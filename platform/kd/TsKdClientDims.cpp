/*
 * Creates views of model objects in the views dictionary and fills a view with the dimensions its
 * object offers. Retrieval goes from the view to its object, from the object's class to the
 * protocol, and from the protocol's ids to built definitions, whose host dimensions the view then
 * keeps. Objects are closed before a function that takes their id is called, and on each early
 * return.
 */
#include "TsKdClientDims.h"

#include "TsKdPaperDims.h"

#include "TsKdClientDimId.h"
#include "TsKdDrawAppXProtocol.h"
#include "TsKdDwgView.h"
#include "TsKdViewDictionary.h"
#include "TsKdViews.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsRxClass.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/TsMeStatus.h>

#include <cmath>
#include <string>

namespace {
TsDbDictionary* openViews(TsDbDatabase* database) { return tskdOpenViewsDictionary(database); }

bool finite(const TsGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

int tskdCreateView(TsDbDatabase* database, const TsDbObjectId& object, const TsGeVector3d& direction,
                   TsDbObjectId& view)
{
    view = TsDbObjectId();
    // normal() below needs a usable length, so a direction shorter than 1e-12 is refused before
    // anything is made.
    if (database == nullptr || !finite(direction) || direction.length() < 1e-12)
        return TsMe::eFail;
    {
        // Opened only to prove that the object exists; the view stores just its id.
        TsDbObject* obj = nullptr;
        if (object.isNull() || tsdbOpenObject(obj, object, TsDb::kForRead) != Tsrn::eOk)
            return TsMe::eWrongObject;
        obj->close();
    }
    TsDbDictionary* views = openViews(database);
    if (views == nullptr)
        return TsMe::eFail;
    auto* v = new TsKdBaseView;
    v->setViewedObject(object);
    v->setViewDirection(direction.normal());
    // Paper z points at the viewer; paper x is that normal's perpendicular.
    v->setModelToPaper(TsGeMatrix3d::worldToPlane(-direction.normal()));
    std::string key;
    // The empty key forces a first pass; with VIEW1 and VIEW2 taken, the loop goes on to i = 3 and
    // stops at VIEW3.
    for (int i = 1; key.empty() || views->has(key.c_str()); ++i)
        key = "VIEW" + std::to_string(i);
    const Tsrn::ErrorStatus es = views->setAt(key.c_str(), v, view);
    views->close();
    if (es != Tsrn::eOk) {
        // The dictionary did not take the view, so it still belongs to this function.
        delete v;
        view = TsDbObjectId();
        return TsMe::eFail;
    }
    v->close();
    // A view of a body shows its projection; other objects give it no curves.
    std::string why;
    // The result is dropped on purpose: the view exists by now, with or without curves.
    tskdUpdateView(view, why);
    return TsMe::eOk;
}

int tskdRetrieveClientDimensions(const TsDbObjectId& viewId, std::vector<std::unique_ptr<TsKdClientDimDef>>& out)
{
    // Open for write from the start, because the list of shown dimensions is stored in it at the
    // end.
    TsKdDwgView* view = nullptr;
    if (viewId.isNull() || tsdbOpenObject(view, viewId, TsDb::kForWrite) != Tsrn::eOk)
        return TsMe::eWrongObject;
    TsDbObject* object = nullptr;
    if (view->viewedObject().isNull() ||
        tsdbOpenObject(object, view->viewedObject(), TsDb::kForRead) != Tsrn::eOk) {
        view->close();
        return TsMe::eWrongObject;
    }
    // The protocol hangs on the class, not on the object, so it can be used after the object is
    // closed.
    const auto* protocol = TsKdDrawAppXProtocol::cast(object->isA()->queryX(TsKdDrawAppXProtocol::desc()));
    const TsDbObjectId objectId = object->objectId();
    object->close();
    if (protocol == nullptr || !protocol->supportsClientDimensions()) {
        view->close();
        return TsMe::eNotSupported;
    }
    // The view's horizontal and its direction, in model space.
    const TsGeVector3d first = view->modelToPaper().inverse() * TsGeVector3d(1, 0, 0);
    TsKdClientDimIdPtrArray ids;
    if (protocol->getClientDimensions(objectId, first.normal(), view->viewDirection(), ids) != Tsrn::eOk) {
        view->close();
        return TsMe::eWrongObject;
    }
    std::vector<TsDbObjectId> shown;
    for (const auto& id : ids) {
        std::unique_ptr<TsKdClientDimDef> def(id->buildDimDefinition(view->database()));
        if (def == nullptr)
            continue;
        // A dimension whose parameter cannot be recorded is still shown.
        id->addParameterData(def->dimension());
        shown.push_back(def->dimension());
        // Appends: definitions already in the caller's vector stay. The id was noted in shown
        // first, since def is empty after the move.
        out.push_back(std::move(def));
    }
    view->setClientDimensions(std::move(shown));
    const bool onSheet = !view->getLayoutId().isNull();
    view->close();
    // A view on a layout shows them as paper-space dimensions there.
    std::string why;
    if (onSheet)
        tskdPlaceViewDimensions(viewId, why);
    return TsMe::eOk;
}
