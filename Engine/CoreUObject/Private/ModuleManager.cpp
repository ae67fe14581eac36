/*
 * Keeps a list of named modules, each with a factory, and creates a module the first time it is
 * loaded. Registration only stores the factory; loading runs it and starts the module, and
 * LoadOrder records the names so that unloading everything can go backwards. The manager owns its
 * entries and they own their modules.
 */
#include "Modules/ModuleManager.h"

namespace
{
FString& ProjectName()
{
	static FString Name(u"None");
	return Name;
}
} // namespace

FString FApp::GetProjectName() { return ProjectName(); }
void FApp::SetProjectName(const FString& Name) { ProjectName() = Name; }

FModuleManager& FModuleManager::Get()
{
	static FModuleManager Manager;
	return Manager;
}

FModuleManager::~FModuleManager()
{
	for (FModuleEntry* Entry : Entries)
	{
		delete Entry;
	}
}

FModuleManager::FModuleEntry* FModuleManager::FindEntry(FName Name) const
{
	for (FModuleEntry* Entry : Entries)
	{
		if (Entry->Name == Name)
		{
			return Entry;
		}
	}
	return nullptr;
}

void FModuleManager::RegisterStaticModule(FName Name, FModuleFactory Factory)
{
	if (FModuleEntry* Existing = FindEntry(Name))
	{
		// A loaded module stays in place; the new factory is used only after an unload.
		Existing->Factory = std::move(Factory);
		return;
	}
	Entries.Add(new FModuleEntry{Name, std::move(Factory), nullptr});
}

IModuleInterface* FModuleManager::LoadModule(FName Name)
{
	FModuleEntry* Entry = FindEntry(Name);
	if (!Entry)
	{
		return nullptr;
	}
	if (!Entry->Module)
	{
		Entry->Module.reset(Entry->Factory());
		// The name is recorded before StartupModule, so a module loaded from inside that call
		// lands later in LoadOrder and is shut down earlier by UnloadAllModules.
		LoadOrder.Add(Name);
		Entry->Module->StartupModule();
	}
	return Entry->Module.get();
}

IModuleInterface* FModuleManager::GetModule(FName Name) const
{
	FModuleEntry* Entry = FindEntry(Name);
	return Entry ? Entry->Module.get() : nullptr;
}

bool FModuleManager::UnloadModule(FName Name)
{
	FModuleEntry* Entry = FindEntry(Name);
	if (!Entry || !Entry->Module)
	{
		return false;
	}
	Entry->Module->ShutdownModule();
	Entry->Module.reset();
	LoadOrder.Remove(Name);
	return true;
}

void FModuleManager::LoadAllRegisteredModules()
{
	for (int32 Index = 0; Index < Entries.Num(); ++Index)
	{
		LoadModule(Entries[Index]->Name);
	}
}

void FModuleManager::UnloadAllModules()
{
	while (LoadOrder.Num() > 0)
	{
		UnloadModule(LoadOrder.Last());
	}
}

TArray<FName> FModuleManager::GetRegisteredModuleNames() const
{
	TArray<FName> Names;
	for (FModuleEntry* Entry : Entries)
	{
		Names.Add(Entry->Name);
	}
	return Names;
}
