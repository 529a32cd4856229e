#pragma once
// The host's graphics system, headless: a manager makes devices and models, its view
// factory makes views. A device renders its views into a picture of its own size instead
// of a window; objects are shown in a view through the model they are added to.
#include <tsdb/TsrnErrorStatus.h>
#include <win/WinTypes.h>

class TsGsDevice;
class TsGsModel;
class TsGsView;

// Makes and deletes views.
class TsGsViewFactory {
public:
    TsGsView* createView();
    // Takes the view off its device and deletes it; null does nothing.
    void deleteView(TsGsView* view);
};

class TsGsManager {
public:
    TsGsViewFactory* viewFactory() { return &mFactory; }
    // A device drawing for the window (0 x 0 pixels until it is sized).
    TsGsDevice* createDevice(HWND window);
    void destroyDevice(TsGsDevice* device);
    TsGsModel* createModel();
    // Every view showing objects through the model forgets them.
    void destroyModel(TsGsModel* model);

private:
    TsGsViewFactory mFactory;
};

// The process's graphics manager.
TsGsManager* tsgsGetGsManager();
