#pragma once
// Stop-gap until the dependency node lands: the least of it that the feature
// core needs (a persistent engine object the feature derives from).
#include <tsme/TsMeObject.h>

class TsFwDepNode : public TsMeObject {
public:
    TsFwDepNode() = default;
    ~TsFwDepNode() override = default;
};
