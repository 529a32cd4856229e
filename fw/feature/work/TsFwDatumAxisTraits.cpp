/*
 * Builds a work axis's traits; the face stays null until set.
 */
#include "feature/work/TsFwDatumAxisTraits.h"

FW_DEFINE_CONSTRUCTIBLE(TsFwDatumAxisTraits, TsFwFeatureTraits)

TsFwDatumAxisTraits::TsFwDatumAxisTraits(const DbRef__TsFwPart& part, int onLogicalBody)
    : TsFwFeatureTraits(part, onLogicalBody)
{}
