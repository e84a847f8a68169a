/*
 * Signs its charting module in at construction and out at destruction.
 */
#include "XChartingModule.h"

#include "XModuleManager.h"

XScopedChartingModule::XScopedChartingModule() { XModuleManager::GetModuleManager().SignInModule(&itsModule); }

XScopedChartingModule::~XScopedChartingModule() { XModuleManager::GetModuleManager().SignOutModule(&itsModule); }
