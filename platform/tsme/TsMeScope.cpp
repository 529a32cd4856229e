#include "TsMeScope.h"

TsMeScope* TsMeScope::defaultScope()
{
    static TsMeScope gDefault;
    return &gDefault;
}
