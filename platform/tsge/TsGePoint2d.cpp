/*
 * Applies 2D matrices to points, including the translation column that vectors leave out; rotation
 * builds a matrix about the given point and goes through transformBy.
 */
#include <tsge/TsGePoint2d.h>
#include <tsge/TsGeMatrix2d.h>

TsGePoint2d operator*(const TsGeMatrix2d& m, const TsGePoint2d& p)
{
    return {m.entry[0][0] * p.x + m.entry[0][1] * p.y + m.entry[0][2],
            m.entry[1][0] * p.x + m.entry[1][1] * p.y + m.entry[1][2]};
}

TsGePoint2d& TsGePoint2d::transformBy(const TsGeMatrix2d& m)
{
    return *this = m * *this;
}

TsGePoint2d& TsGePoint2d::rotateBy(double angle, const TsGePoint2d& wrtPoint)
{
    return transformBy(TsGeMatrix2d::rotation(angle, wrtPoint));
}
