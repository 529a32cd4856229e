#pragma once
// Everything the Windows services stand-in offers.
#include <win/WinFile.h>
#include <win/WinGdi.h>
#include <win/WinProcess.h>
#include <win/WinReg.h>
#include <win/WinRes.h>
#include <win/WinTypes.h>
#include <win/WinUser.h>
#include <win/WinVersion.h>
