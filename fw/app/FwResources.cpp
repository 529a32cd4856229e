/*
 * Answers resource texts by passing the id on to TsFwAppl.
 */
#include "FwResources.h"
#include "TsFwAppl.h"

std::string fwResourceText(unsigned id) { return TsFwAppl::getMessage(id); }
