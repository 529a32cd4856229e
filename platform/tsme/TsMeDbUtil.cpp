/*
 * Sets two locale categories for the whole process and leaves the others alone.
 */
#include "TsMeDbUtil.h"

#include <clocale>

void TsMeDbUtil::setLocale()
{
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_NUMERIC, "C");
}
