#pragma once

class TsMeDbUtil {
public:
    // Takes the user's character classification; numbers keep the "C" form so
    // that filed and printed values do not depend on the user's settings.
    static void setLocale();
};
