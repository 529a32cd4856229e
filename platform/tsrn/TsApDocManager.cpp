#include <tsrn/TsRnModules.h>

void tsrnSendDrawingLoadedToModule(TsRnModule*) {}
