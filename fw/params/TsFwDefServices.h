#pragma once
// The services the module's interactive commands ask of the command-input toolkit.
#include <qit/CI_Command.h>

extern const CI_Bitfield TsFwDefServices;
