#pragma once
// The item kinds a constraint or dimension pick allows, named for the user:
// "Line, Circle or Ellipse." for lines, circles and ellipses. Only the kinds a
// user can pick are named (line 1, circle 2, ellipse 4, spline 8, point 16,
// work point 32, sketched work point 64); the dimension (128) and plain-spline
// (256) bits are not.
#include <string>

std::string validItemTypesText(int mask);
// Prints validItemTypesText(mask) on the command line.
void printValidItemTypes(int mask);
