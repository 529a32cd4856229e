#pragma once
// The patch's custom action: sets "REINSTALL" and "ADDLOCAL" from the patch's table
// NrvnPatchedFeature (feature name, 0 reinstall / 1 install locally), touching only
// features installed locally. Returns 0, or 1603 without a product code or database, when
// the table cannot be read to its end (a query limit of the installer) or when a list
// passes 65536 characters; then no property is changed.
#include <msi/Msi.h>

extern "C" UINT SetPatchFeatures(MSIHANDLE install);
