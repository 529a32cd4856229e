#pragma once
// The transient symbols the bend traits draw while the bend command runs: two arc
// arrows and two width arrows (the second of each for both sides), the bend line, the
// outline of the lumps to be bent and the flange line. Owned by one traits object.
#include <tsme/TsImLinearArrow.h>
#include <tsme/TsImPline.h>
#include <tsme/TsImRotationArrow.h>

#include <memory>
#include <vector>

struct FwBendPreview {
    std::unique_ptr<TsImRotationArrow> arc1, arc2;
    std::unique_ptr<TsImLinearArrow> width1, width2;
    std::vector<std::unique_ptr<TsImPline>> axisLines;
    std::vector<std::unique_ptr<TsImPline>> pieces;
    std::unique_ptr<TsImPline> flange;
};
