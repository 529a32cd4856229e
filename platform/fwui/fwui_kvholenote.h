#pragma once
// KVHOLENOTE: hole notes on drawing views. Note picks a view (by handle; Enter:
// the newest), a point on a hole's curve in it and the note's place, and makes the
// note from the drawing's template for the hole (or one named); List lists the notes
// with their texts; Precision sets the current dimension style's decimal places;
// Define adds a template of the drawing.
class TsEdCommandStack;

void registerKvHoleNote(TsEdCommandStack* stack, const char* group);
