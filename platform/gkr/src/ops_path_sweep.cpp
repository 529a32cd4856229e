// Sweeps of a profile along a path of edges.
#include <gkr/api.h>
#include <gkr/path_sweep.h>

outcome api_sweep_with_options(ENTITY* profile, ENTITY* path, const sweep_options* options, BODY*& new_body)
{
    (void)profile;
    (void)path;
    (void)options;
    new_body = nullptr;
    return outcome(GKR_NOT_SUPPORTED);
}
