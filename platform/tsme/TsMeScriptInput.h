#pragma once

// Script-input mode of the engine library: while on, the commands a script
// function runs take their input from the script.
void vmekSetInputFromLisp(int on);
int vmekInputFromLisp();
