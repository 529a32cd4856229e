/*
 * Defines the single process-wide default tolerance, which code can change at run time.
 */
#include <tsge/TsGeContext.h>

TsGeTol TsGeContext::gTol;
