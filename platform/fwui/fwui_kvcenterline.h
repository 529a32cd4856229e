#pragma once
// KVCENTERLINE (ours): centre lines the person draws on a drawing view for the part
// it shows, an axis between two points or a centre mark on a circle, kept with the
// view and drawn with its automatic centre lines through every update.
#include <functional>

class TsDbDatabase;
class TsDbObjectId;
class TsEdCommandStack;

// `askView` asks for the view by its handle (false after a refusal or cancel).
void registerKvCenterline(TsEdCommandStack* stack, const char* group,
                          std::function<bool(TsDbDatabase*, TsDbObjectId&)> askView);
