/*
 * Holds the folder that relative script paths resolve against, guarded by one mutex for both
 * reading and changing it, and builds spline components for scripts.
 */
#include "HostLibrary.h"
#include "Components/SplineComponent.h"
#include <filesystem>
#include <mutex>

KORVIK_IMPLEMENT_CLASS(UKorvikHostLibrary, "/Script/KorvikHost", nullptr)

namespace KorvikHost
{
namespace
{
std::mutex ScriptFolderLock;
std::string ScriptFolder;
} // namespace

// With the folder "scripts", "img/a.png" becomes "scripts/img/a.png". Absolute and empty paths
// come back unchanged, as does everything while no folder is set.
FString ResolveScriptPath(const FString& Path)
{
	std::lock_guard<std::mutex> Guard(ScriptFolderLock);
	const std::filesystem::path Given(Path.ToUtf8());
	if (ScriptFolder.empty() || Given.empty() || Given.is_absolute())
	{
		return Path;
	}
	return FString((std::filesystem::path(ScriptFolder) / Given).string());
}

// Swaps under the lock, so the caller can hand the returned folder back later to restore it.
std::string SetScriptFolder(const std::string& Folder)
{
	std::lock_guard<std::mutex> Guard(ScriptFolderLock);
	std::string Previous = ScriptFolder;
	ScriptFolder = Folder;
	return Previous;
}
} // namespace KorvikHost

// ---- Splines ----

USplineComponent* UKorvikHostLibrary::NewSpline(TArray<FVector> Points, FTransform Transform, bool ClosedLoop)
{
	USplineComponent* Spline = NewObject<USplineComponent>();
	Spline->SetRelativeTransform(Transform);
	Spline->SetClosedLoop(ClosedLoop);
	Spline->SetSplinePoints(Points, ESplineCoordinateSpace::Local);
	return Spline;
}

KORVIK_FUNCTION(UKorvikHostLibrary, NewSpline, 0, "TArray<FVector> Points, FTransform Transform, bool ClosedLoop")
