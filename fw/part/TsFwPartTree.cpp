/*
 * Registers the part tree class under its external name, TSRNPARTTREE.
 */
#include "part/TsFwPartTree.h"

FW_DEFINE_UNGUARDED(TsFwPartTree, TsMeTree, "TSRNPARTTREE")
