#pragma once
// Mass properties of the last part measured in a document: filled by the part
// properties computation, kept by the document's information object.
#include <gkr/position.h>
#include <gkr/vector.h>

class TsFwPart_Props {
public:
    double volume = 0.0;
    position centroid;
    double inertia[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    double principalMoments[3] = {0, 0, 0};
    unit_vector principalAxes[3] = {unit_vector(1, 0, 0), unit_vector(0, 1, 0), unit_vector(0, 0, 1)};
    double radiiOfGyration[3] = {0, 0, 0};
    double area = 0.0;
};
