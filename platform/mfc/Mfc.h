#pragma once
// Everything the MFC stand-in offers.
#include <mfc/MfcApp.h>
#include <mfc/MfcArray.h>
#include <mfc/MfcException.h>
#include <mfc/MfcOle.h>
#include <mfc/MfcString.h>
#include <mfc/MfcWnd.h>
