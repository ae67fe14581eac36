#pragma once
#include "Modules/ModuleManager.h"

// The plugin module: it holds nothing, and its start-up and shut-down do nothing.
class FKorvikModule : public IModuleInterface
{
public:
	void StartupModule() override;
	void ShutdownModule() override;
};
