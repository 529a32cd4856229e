/*
 * Starts the combination name from the modeller's message 4757; the other values keep their
 * in-class defaults.
 */
#include "app/TsFwBendInput.h"

#include "app/TsFwAppl.h"

TsFwBendInput::TsFwBendInput() : mCombination(TsFwAppl::getMessage(4757)) {}
