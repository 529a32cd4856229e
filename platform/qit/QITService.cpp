/*
 * Defines the process-wide UI context pointer, null until something assigns it.
 */
#include "QITService.h"

TsEdUIContext* QITService::mUiContext = nullptr;
