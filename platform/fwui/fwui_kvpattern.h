#pragma once
// The KVPATTERN command of the front end, and the pattern's options asked at the
// command line (KVEDITFEAT "Options" on a pattern).
class TsEdCommandStack;
class TsFwPatternTraits;

void registerKvPattern(TsEdCommandStack* stack, const char* group);
// Asks the counts, spacings and angles of the traits' schedule again (Enter keeps
// each); 0, or 5014 on a cancel.
int editPatternAtCommandLine(TsFwPatternTraits& traits);
