/*
 * Creates and destroys views, models and devices, and cuts the links between them before memory is
 * freed. Each kind has a set of live pointers: creation inserts, and destruction goes on only if
 * the pointer could be removed, so null or a repeated call does nothing.
 */
#include <tsgs/TsGs.h>
#include <tsgs/TsGsDevice.h>
#include <tsgs/TsGsModel.h>
#include <tsgs/TsGsView.h>

#include <algorithm>
#include <set>

namespace {
// What the manager and its factory made and have not yet destroyed: a pointer handed
// back that is not here is ignored rather than freed twice.
std::set<TsGsView*>& liveViews()
{
    static std::set<TsGsView*> views;
    return views;
}
std::set<TsGsModel*>& liveModels()
{
    static std::set<TsGsModel*> models;
    return models;
}
std::set<TsGsDevice*>& liveDevices()
{
    static std::set<TsGsDevice*> devices;
    return devices;
}
} // namespace

TsGsManager* tsgsGetGsManager()
{
    static TsGsManager manager;
    return &manager;
}

TsGsView* TsGsViewFactory::createView()
{
    auto* v = new TsGsView;
    liveViews().insert(v);
    return v;
}

void TsGsViewFactory::deleteView(TsGsView* view)
{
    if (liveViews().erase(view) == 0)
        return;
    // The device holds a bare pointer to the view, which would dangle after the delete.
    if (view->device())
        view->device()->erase(view);
    delete view;
}

TsGsDevice* TsGsManager::createDevice(HWND window)
{
    auto* d = new TsGsDevice(window);
    liveDevices().insert(d);
    return d;
}

void TsGsManager::destroyDevice(TsGsDevice* device)
{
    if (liveDevices().erase(device) != 0)
        delete device;
}

TsGsModel* TsGsManager::createModel()
{
    auto* m = new TsGsModel;
    liveModels().insert(m);
    return m;
}

void TsGsManager::destroyModel(TsGsModel* model)
{
    if (liveModels().erase(model) == 0)
        return;
    // Views store the model's pointer beside each object, so those entries go first.
    for (TsGsView* v : liveViews())
        v->forgetModel(model);
    delete model;
}

TsGsDevice::~TsGsDevice()
{
    // The views outlive their device and can be added to another.
    for (TsGsView* v : mViews)
        v->mDevice = nullptr;
}
