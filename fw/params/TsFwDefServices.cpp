/*
 * Joins two command-input flags into one constant for interactive commands.
 */
#include "params/TsFwDefServices.h"

const CI_Bitfield TsFwDefServices = CI_PRE_BUILT_SET | CI_USE_PICKFIRST;
