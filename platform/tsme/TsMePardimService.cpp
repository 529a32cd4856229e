/*
 * Gives the shared service pointer and the interface's virtual destructor their definitions.
 */
#include "TsMePardimService.h"

TsMePardimService* ptrPardimService = nullptr;

TsMePardimService::~TsMePardimService() = default;
