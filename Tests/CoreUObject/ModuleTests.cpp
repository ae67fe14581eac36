// The module manager and the module interface's defaults.
#include "Korvik.h"
#include "KorvikTestHelpers.h"

namespace
{
// Checks what the module interface answers by default and how the module manager creates, reuses
// and destroys modules. FProbeModule counts its construction, startup, shutdown and destruction in
// one shared set of counters, which the load and unload test resets and then reads.
struct FModuleEvents
{
	int32 Created = 0;
	int32 Started = 0;
	int32 ShutDown = 0;
	int32 Destroyed = 0;
};
// Kept outside the module, because the destroyed count is read after the object has gone.
FModuleEvents Events;

class FProbeModule : public IModuleInterface
{
public:
	FProbeModule() { ++Events.Created; }
	~FProbeModule() override { ++Events.Destroyed; }
	void StartupModule() override { ++Events.Started; }
	void ShutdownModule() override { ++Events.ShutDown; }
};

// A module that keeps every default of the interface.
class FPlainModule : public IModuleInterface
{};

TEST(Modules, InterfaceDefaults)
{
	FPlainModule Plain;
	// The default callbacks must be callable without any override.
	Plain.StartupModule();
	Plain.PreUnloadCallback();
	Plain.PostLoadCallback();
	Plain.ShutdownModule();
	EXPECT_TRUE(Plain.SupportsDynamicReloading());
	EXPECT_TRUE(Plain.SupportsAutomaticShutdown());
	EXPECT_FALSE(Plain.IsGameModule());
	FDefaultGameModuleImpl Game;
	EXPECT_TRUE(Game.IsGameModule());
	EXPECT_TRUE(Game.SupportsDynamicReloading());
	EXPECT_TRUE(Game.SupportsAutomaticShutdown());
}

TEST(Modules, PluginModuleIsLoadedWithTheDefaults)
{
	EnsureEngineStarted();
	FModuleManager& Manager = FModuleManager::Get();
	EXPECT_TRUE(Manager.GetRegisteredModuleNames().Contains(FName("Korvik")));
	IModuleInterface* Module = Manager.GetModule(FName("Korvik"));
	ASSERT_NE(Module, nullptr);
	EXPECT_NE(dynamic_cast<FKorvikModule*>(Module), nullptr);
	EXPECT_FALSE(Module->IsGameModule());
	EXPECT_TRUE(Module->SupportsDynamicReloading());
	EXPECT_TRUE(Module->SupportsAutomaticShutdown());
	EXPECT_EQ(Manager.LoadModule(FName("Korvik")), Module) << "loading again returns the same object";
}

TEST(Modules, FactoryRunsOnLoadAndShutdownDestroysTheObject)
{
	EnsureEngineStarted();
	FModuleManager& Manager = FModuleManager::Get();
	const FName Name("ModuleManagerProbe");
	// Registration supplies only a factory. The module does not count as loaded until LoadModule
	// asks for it by name.
	Manager.RegisterStaticModule(Name, [] { return static_cast<IModuleInterface*>(new FProbeModule()); });
	// Cleared before the first load, so the counts below belong to this test alone.
	Events = FModuleEvents();
	EXPECT_FALSE(Manager.IsModuleLoaded(Name));
	IModuleInterface* First = Manager.LoadModule(Name);
	IModuleInterface* Second = Manager.LoadModule(Name);
	ASSERT_NE(First, nullptr);
	EXPECT_EQ(First, Second);
	// Two loads ran the factory and the startup once: the second returned the object already
	// loaded.
	EXPECT_EQ(Events.Created, 1);
	EXPECT_EQ(Events.Started, 1);
	EXPECT_TRUE(Manager.UnloadModule(Name));
	EXPECT_EQ(Events.ShutDown, 1);
	EXPECT_EQ(Events.Destroyed, 1);
	EXPECT_FALSE(Manager.IsModuleLoaded(Name));
	// Unloading a module that is no longer loaded reports false and does not shut it down twice.
	EXPECT_FALSE(Manager.UnloadModule(Name));
	// Loading again makes a new object.
	ASSERT_NE(Manager.LoadModule(Name), nullptr);
	// The registration survives unloading, so the same factory can run again.
	EXPECT_EQ(Events.Created, 2);
	EXPECT_TRUE(Manager.UnloadModule(Name));
	// An unregistered name yields null, so callers must check the result.
	EXPECT_EQ(Manager.LoadModule(FName("NoSuchModule")), nullptr);
}
} // namespace
