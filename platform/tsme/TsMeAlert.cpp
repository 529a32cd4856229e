#include "TsMeAlert.h"

#include <tsrn/TsEdInput.h>

int TsMe::vmekAlert(const char* text) { return tsedAlert(text != nullptr ? text : ""); }
