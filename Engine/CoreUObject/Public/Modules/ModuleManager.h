/*
 * Lets modules register themselves by name and has a single manager create, start, stop and
 * destroy them. The IMPLEMENT macros define static objects whose constructors hand the manager a
 * name and a factory during static initialisation; no module is built at that point. LoadModule
 * later calls the factory, and the entry for that name then owns the object. A primary game module
 * also sets the project name and the primary module name.
 */
#pragma once
// Modules announce themselves through static registration objects; the manager creates each module
// object when the engine loads the module.
#include "CoreMinimal.h"
#include <functional>
#include <memory>

class IModuleInterface
{
public:
	// Virtual because entries hold modules through a pointer to this interface and destroy them
	// through it.
	virtual ~IModuleInterface() = default;
	virtual void StartupModule() {}
	virtual void PreUnloadCallback() {}
	virtual void PostLoadCallback() {}
	virtual void ShutdownModule() {}
	virtual bool SupportsDynamicReloading() { return true; }
	virtual bool SupportsAutomaticShutdown() { return true; }
	virtual bool IsGameModule() const { return false; }
};

class FDefaultModuleImpl : public IModuleInterface
{};

class FDefaultGameModuleImpl : public FDefaultModuleImpl
{
public:
	bool IsGameModule() const override { return true; }
};

class FModuleManager
{
public:
	using FModuleFactory = std::function<IModuleInterface*()>;

	// Registrants call this during static initialisation, whose order across source files is not
	// fixed, so the manager has to be usable from the first call on.
	static FModuleManager& Get();
	~FModuleManager();
	void RegisterStaticModule(FName Name, FModuleFactory Factory);
	// Creates the module object through its factory and runs its start-up callback (once).
	IModuleInterface* LoadModule(FName Name);
	IModuleInterface* GetModule(FName Name) const;
	bool IsModuleLoaded(FName Name) const { return GetModule(Name) != nullptr; }
	// Runs the shut-down callback and destroys the module object.
	bool UnloadModule(FName Name);
	void LoadAllRegisteredModules();
	void UnloadAllModules();
	TArray<FName> GetRegisteredModuleNames() const;

	void SetPrimaryGameModuleName(FName Name) { PrimaryGameModuleName = Name; }
	FName GetPrimaryGameModuleName() const { return PrimaryGameModuleName; }

private:
	// Registration and loaded state of one module. An empty Module means that it is registered but
	// not loaded.
	struct FModuleEntry
	{
		FName Name;
		FModuleFactory Factory;
		std::unique_ptr<IModuleInterface> Module;
	};
	TArray<FModuleEntry*> Entries;
	TArray<FName> LoadOrder;
	FName PrimaryGameModuleName;
	FModuleEntry* FindEntry(FName Name) const;
};

template <typename ModuleClass>
struct FStaticallyLinkedModuleRegistrant
{
	// Stores a factory and creates no module. The factory returns a raw pointer from new, so
	// whoever calls it must take ownership.
	explicit FStaticallyLinkedModuleRegistrant(const char* Name)
	{
		FModuleManager::Get().RegisterStaticModule(FName(Name), [] { return static_cast<IModuleInterface*>(new ModuleClass()); });
	}
};

// The project's name; the primary game module replaces the default at static initialisation.
struct FApp
{
	static FString GetProjectName();
	static void SetProjectName(const FString& Name);
};

// ModuleName must be a bare identifier, since it is both pasted into a variable name and turned
// into a string: Shop gives ModuleRegistrant_Shop and the name "Shop".
#define IMPLEMENT_MODULE(ModuleClass, ModuleName) static FStaticallyLinkedModuleRegistrant<ModuleClass> ModuleRegistrant_##ModuleName(#ModuleName);

#define IMPLEMENT_GAME_MODULE(ModuleClass, ModuleName) IMPLEMENT_MODULE(ModuleClass, ModuleName)

// GameName is a string, unlike ModuleName. The initialiser comes before the registrant, so the
// primary name is set while that module is still unregistered.
#define IMPLEMENT_PRIMARY_GAME_MODULE(ModuleClass, ModuleName, GameName)                                                                                       \
	static struct FPrimaryGameModuleInit_##ModuleName                                                                                                          \
	{                                                                                                                                                          \
		FPrimaryGameModuleInit_##ModuleName()                                                                                                                  \
		{                                                                                                                                                      \
			FApp::SetProjectName(FString(GameName));                                                                                                           \
			FModuleManager::Get().SetPrimaryGameModuleName(FName(#ModuleName));                                                                                \
		}                                                                                                                                                      \
	} PrimaryGameModuleInit_##ModuleName;                                                                                                                      \
	IMPLEMENT_MODULE(ModuleClass, ModuleName)
