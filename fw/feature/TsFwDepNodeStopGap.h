#pragma once
// Stop-gap until the dependency node lands: the least of it that the feature core
// needs (a persistent engine object the feature derives from). It has a name of its
// own so that it never clashes with the node; the feature's class registration
// already names the node as its parent.
#include <tsme/TsMeObject.h>

class TsFwDepNodeStopGap : public TsMeObject {
public:
    TsFwDepNodeStopGap() = default;
    ~TsFwDepNodeStopGap() override = default;
};
