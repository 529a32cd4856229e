#include <gkr/graph.h>

void generic_graph::remove()
{
    if (--refs_ <= 0)
        delete this;
}
