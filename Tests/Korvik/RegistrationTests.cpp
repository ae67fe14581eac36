// The library's reflected interface: every registered function carries the flags its kind of
// operation needs, and every name belongs to the library's published list of operations.
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include "VandrelFunc.h"
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// Topic appears in failure traces and in the progress printout. Both members point at string
// literals, so nothing here owns memory.
struct FOperationGroup
{
	const char* Topic;
	std::vector<const char*> Names;
};

// The library's operations by topic.
const std::vector<FOperationGroup>& LibraryOperations()
{
	// Built on the first call and kept until the program ends, so callers may hold the reference.
	// A name belongs in exactly one group.
	static const std::vector<FOperationGroup> Groups = {
		{"Cached bounds",
			{"AddToBounds", "CalcMeshDataBounds", "CalcStorageBounds", "GetBounds", "GetBoundsExtent", "GetStorageBounds", "GetStorageBoundsExtent"}},
		{"Named stores and clock",
			{"ClearMeshData", "Now", "RemoveMeshData", "RemoveMeshStorage", "RetrieveMeshData", "RetrieveMeshStorage", "StoreMeshData", "StoreMeshStorage"}},
		{"Packed bytes and text",
			{"ByteArrayToString", "PackMeshDataIntoBytes", "PackMeshDataIntoString", "PackMeshDataStorageIntoBytes", "StringToByteArray",
				"UnpackMeshDataFromBytes", "UnpackMeshDataFromString", "UnpackMeshDataStorageFromBytes"}},
		{"Text files", {"ReadFromFile", "WriteToFile"}},
		{"OBJ files", {"LoadMeshDataFromObj", "SaveMeshDataAsObj"}},
		{"Triangle primitives and interpolation",
			{"FastDist", "GetClosestVert", "GetMissingTriIndex", "GetThisTriIndex", "GetTriangle", "InvTriNormal", "TriangleRadius", "TriInterpFloat",
				"TriInterpVector", "TriInterpVector2D", "TriNormal"}},
		{"Point tests, projections and intersections",
			{"LineIntersect3D", "LineIntersection", "PointInsideTriangle", "PointInsideTriPrism", "ProjectPointToTri", "ProjectVectorToTri",
				"SnapPointToMesh"}},
		{"Mesh measures", {"GetCenterOfMass", "GetMeshVolume"}},
		{"Edge loops and loop distances", {"GetEdgeLoopFromMeshData", "GetLoopDistances", "GetLoopDistancesFromStart", "GetPointOnLoop", "TotalLoopLength"}},
		{"Loop pre-processing and loop mirroring", {"MirrorLoop", "PreProcessLoop"}},
		{"Triangle adjacency and surface walking", {"GetTriEdgeFromMap", "MapContainsTriEdge", "MapSurface", "NextTriangle"}},
		{"Random and weighted sampling", {"RandomPointOnSurface", "RandomPointOnTriangle", "WeightedRandom", "WeightedTriMap"}},
		{"Pixel grids and pixel walks", {"GetPixelsAsLinearColor", "Index2_XY", "WalkPixels", "XY_2Index"}},
		{"Procedural mesh sections",
			{"GetProcMeshAllData", "GetProcMeshSectionData", "ProceduralMeshFromMeshData", "ProceduralMeshFromMeshDataStorage",
				"SetUseComplexAsSimpleCollision"}},
		{"Skeletal meshes and vertex collapse", {"CollapseVerts", "GetClosestBone", "GetSkeletalMeshData", "UpdateMeshDataSkelVerts", "UpdateSkelVerts"}},
		{"Dynamic-mesh bridge, boolean and convex hull", {"ConvexHull", "MeshBoolean"}},
		{"Simplification and reduction", {"ReduceMeshData", "SimplifyMeshData"}},
		{"Background boolean", {"AsyncMeshBoolean"}},
		{"Extrusion along a direction", {"ExtrudeMeshData"}},
		{"Inflated extrusion", {"ExtrudeMeshDataInflated"}},
		{"Extrusion along a spline", {"ExtrudeMeshDataAlongSpline"}},
		{"Strips", {"CreateStrip"}},
		{"Skirts", {"SkirtMeshData"}},
		{"Disks, billboards, hole filling and polygon triangulation", {"FillHoleLoop", "GenerateBillboard", "GenerateDisk", "TriangulatePoly"}},
		{"Plane slicing", {"SliceMeshData"}},
		{"Mirroring and mirrored cuts", {"MirrorCutMeshData", "MirrorMeshData"}},
		{"Appending and separating", {"ApartMeshData", "AppendMeshData"}},
		{"Welding and vertex clean-up", {"DeleteTriangle", "RandomShiftMeshDataVerts", "RediscoverVerts", "RemoveUnusedVerts", "WeldMeshData"}},
		{"Quad flips and face inversion", {"FlipQuad_PrioritizeAvgSize", "FlipQuadTriEdge", "InvertMeshDataFaces", "RelaxQuadTriOrientation"}},
		{"Normals", {"ScaleMeshDataByNormals", "SetNormalsToFace", "SoftenNormals", "SplitNormals"}},
		{"Vertex colours", {"BlendMeshColors", "ColorMesh", "GradientColorMesh", "PaintMeshColor", "SetMeshDataColor"}},
		{"Texture coordinates, transforms and heightmaps", {"ApplyHeightmap", "PlanarProjectUVs", "TransformMeshData", "TransformUVs"}},
	};
	return Groups;
}

// Called without execution pins.
const std::set<std::string> PureOperations = {"ByteArrayToString", "FastDist", "GetBounds", "GetBoundsExtent", "GetCenterOfMass", "GetClosestBone",
	"GetMeshVolume", "GetMissingTriIndex", "GetStorageBounds", "GetStorageBoundsExtent", "GetThisTriIndex", "GetTriEdgeFromMap", "Index2_XY", "InvTriNormal",
	"LineIntersect3D", "MapContainsTriEdge", "Now", "StringToByteArray", "TriNormal", "XY_2Index"};

// Some parameter has a default value for script callers.
const std::set<std::string> OperationsWithDefaults = {"AddToBounds", "AsyncMeshBoolean", "ColorMesh", "ExtrudeMeshData", "ExtrudeMeshDataInflated", "FastDist",
	"GetBounds", "GetBoundsExtent", "GetCenterOfMass", "GetClosestBone", "GetClosestVert", "GetPointOnLoop", "GetStorageBounds", "GetStorageBoundsExtent",
	"GetTriangle", "GradientColorMesh", "InvTriNormal", "LineIntersect3D", "LineIntersection", "MeshBoolean", "MirrorCutMeshData", "NextTriangle",
	"PaintMeshColor", "PlanarProjectUVs", "PointInsideTriangle", "PointInsideTriPrism", "ProjectPointToTri", "ProjectVectorToTri", "RandomPointOnSurface",
	"RandomPointOnTriangle", "SetMeshDataColor", "SliceMeshData", "SnapPointToMesh", "TransformMeshData", "TransformUVs", "TriangleRadius", "TriangulatePoly",
	"TriInterpFloat", "TriInterpVector", "TriInterpVector2D", "TriNormal", "WeightedTriMap"};

// No reference or output parameter, so no HasOutParms.
const std::set<std::string> OperationsWithoutOutParms = {"FastDist", "GenerateBillboard", "GetMissingTriIndex", "GetThisTriIndex", "Index2_XY", "Now",
	"RemoveMeshData", "RemoveMeshStorage", "SetUseComplexAsSimpleCollision", "WriteToFile", "XY_2Index"};

// Builds a new map on each call. If a name stood in two groups the later topic would win, which
// ListOfOperationsIsComplete rules out by counting.
std::map<std::string, std::string> TopicByOperation()
{
	std::map<std::string, std::string> Topics;
	for (const FOperationGroup& Group : LibraryOperations())
	{
		for (const char* Name : Group.Names)
		{
			Topics[Name] = Group.Topic;
		}
	}
	return Topics;
}

std::string NameOf(const UFunction* Function) { return Function->GetName().ToUtf8(); }
// Names compare without regard to case, as the engine's names do.
std::string SortKey(const FName& Name) { return Name.ToString().ToLower().ToUtf8(); }

// Looks at the parameters themselves rather than at the function's flags, so the two can be
// compared with each other.
bool HasReferenceOrOutput(const UFunction* Function)
{
	for (const FProperty* Param : Function->ChildProperties)
	{
		// The return value can carry CPF_OutParm as well, so it is excluded; otherwise each
		// function that returns something would count as having an output.
		if (Param->HasAnyPropertyFlags(CPF_OutParm) && !Param->HasAnyPropertyFlags(CPF_ReturnParm))
		{
			return true;
		}
	}
	return false;
}

// Defaults are kept as text, and empty text is read as no default.
bool HasParameterDefault(const UFunction* Function)
{
	for (const FProperty* Param : Function->ChildProperties)
	{
		if (!Param->DefaultValueText.IsEmpty())
		{
			return true;
		}
	}
	return false;
}

// What every reflected operation carries, whichever class holds it.
void ExpectCommonFlags(const UFunction* Function, uint32 Access)
{
	// Access must be exactly one of the three access flags, because the checks below demand that
	// flag and reject the other two.
	const std::string Name = NameOf(Function);
	const uint32 Common = FUNC_Final | FUNC_Native | FUNC_Static | FUNC_BlueprintCallable;
	EXPECT_TRUE(Function->HasAllFunctionFlags(Common)) << Name << ": " << UFunction::FunctionFlagsToText(Function->FunctionFlags).ToUtf8();
	EXPECT_TRUE(Function->HasAllFunctionFlags(Access)) << Name << " has the wrong access";
	// The mask is the three access flags without the expected one: for FUNC_Private it leaves
	// public and protected, and neither may be set.
	EXPECT_FALSE(Function->HasAnyFunctionFlags((FUNC_Public | FUNC_Private | FUNC_Protected) & ~Access)) << Name << " has a second access flag";
	// HasOutParms follows the signature: a reference or output parameter, never the return value alone.
	EXPECT_EQ(Function->HasAnyFunctionFlags(FUNC_HasOutParms), HasReferenceOrOutput(Function)) << Name;
	// A script default is only seen through HasDefaults.
	if (HasParameterDefault(Function))
	{
		// This holds in one direction only: the flag without any default text passes here. For
		// library functions the flag is also compared with OperationsWithDefaults.
		EXPECT_TRUE(Function->HasAnyFunctionFlags(FUNC_HasDefaults)) << Name << " has parameter defaults without HasDefaults";
	}
	EXPECT_FALSE(Function->HasAnyFunctionFlags(FUNC_Delegate | FUNC_Event | FUNC_BlueprintEvent | FUNC_Const)) << Name;
	// An ASSERT in a helper leaves only the helper, so the calling test goes on with its next
	// check. It stands before the table lookup so that a null pointer is never taken for a match.
	ASSERT_NE(Function->Func, nullptr) << Name;
	EXPECT_EQ(Function->OwnerClass->FindNativeFunction(Function->GetFName()), Function->Func) << Name << " is missing from the native table";
}
} // namespace

// Checks the hand-written lists against each other, without the engine. Adding an operation means
// updating the groups, the sets it belongs to and the totals below.
TEST(Registration, ListOfOperationsIsComplete)
{
	std::set<std::string> All;
	size_t Count = 0;
	for (const FOperationGroup& Group : LibraryOperations())
	{
		for (const char* Name : Group.Names)
		{
			All.insert(Name);
			++Count;
		}
	}
	// Count includes repeats while the set does not, so both reach 117 only if no name is listed
	// twice.
	EXPECT_EQ(Count, 117u);
	EXPECT_EQ(All.size(), 117u);
	for (const std::set<std::string>* Subset : {&PureOperations, &OperationsWithDefaults, &OperationsWithoutOutParms})
	{
		for (const std::string& Name : *Subset)
		{
			// A misspelt name in one of the three sets would match no function and go unnoticed
			// elsewhere; here it fails because no group contains it.
			EXPECT_TRUE(All.count(Name)) << Name;
		}
	}
	// A set silently drops a repeated name, so a repeat shows up as a size below the expected one.
	EXPECT_EQ(PureOperations.size(), 20u);
	EXPECT_EQ(OperationsWithDefaults.size(), 42u);
	EXPECT_EQ(OperationsWithoutOutParms.size(), 11u);
}

// Goes from the registered functions to the lists, then back from the lists to the functions. An
// unlisted function is a failure, but a listed one that is not registered is only printed.
TEST(Registration, LibraryFunctionsCarryTheirFlags)
{
	EnsureEngineStarted();
	UClass* Library = FindClass(FString("KorvikBPLibrary"));
	ASSERT_NE(Library, nullptr);
	EXPECT_EQ(Library, UKorvikBPLibrary::StaticClass());
	const std::map<std::string, std::string> Topics = TopicByOperation();
	std::set<std::string> Registered;
	for (const UFunction* Function : Library->Functions)
	{
		const std::string Name = NameOf(Function);
		Registered.insert(Name);
		const auto Topic = Topics.find(Name);
		// An EXPECT, so an unknown name does not stop the loop. Topic may then be the end
		// iterator, which is why the next line tests it before reading from it.
		EXPECT_NE(Topic, Topics.end()) << Name << " is not one of the library's operations";
		// Attaches name and topic to each failure until the end of this pass, including those
		// raised inside ExpectCommonFlags.
		SCOPED_TRACE(Name + " (" + (Topic != Topics.end() ? Topic->second : std::string("unknown topic")) + ")");
		EXPECT_EQ(Function->OwnerClass, Library);
		ExpectCommonFlags(Function, FUNC_Public);
		// Comparing for equality checks both directions: a listed function must have the flag and
		// an unlisted one must not.
		EXPECT_EQ(Function->HasAnyFunctionFlags(FUNC_BlueprintPure), PureOperations.count(Name) == 1);
		EXPECT_EQ(Function->HasAnyFunctionFlags(FUNC_HasDefaults), OperationsWithDefaults.count(Name) == 1);
		// The sense is reversed, since this set names the functions without the flag. A new
		// operation missing from it is expected to have HasOutParms.
		EXPECT_EQ(Function->HasAnyFunctionFlags(FUNC_HasOutParms), OperationsWithoutOutParms.count(Name) == 0);
	}
	// Two functions of the same name fill one place in the set, which makes it smaller than the
	// function list.
	EXPECT_EQ(Registered.size(), static_cast<size_t>(Library->Functions.Num())) << "a name is registered twice";
	// One native entry for each function. ExpectCommonFlags has checked that each function finds
	// its own entry, so a surplus one would show here.
	EXPECT_EQ(Library->NativeFunctionLookupTable.Num(), Library->Functions.Num());

	// Operations still to come are listed, not failed: topics are built one at a time.
	int32 Missing = 0;
	for (const FOperationGroup& Group : LibraryOperations())
	{
		std::string Line;
		for (const char* Name : Group.Names)
		{
			if (!Registered.count(Name))
			{
				// The separator goes in front of each name except the first, so the line neither
				// starts nor ends with a comma.
				Line += std::string(Line.empty() ? "" : ", ") + Name;
				++Missing;
			}
		}
		if (!Line.empty())
		{
			std::printf("[ not yet  ] %s: %s\n", Group.Topic, Line.c_str());
		}
	}
	// The total is part of the text, so it has to be changed by hand along with the counts in
	// ListOfOperationsIsComplete.
	std::printf("[ registered ] %d of 117 library operations (%d to come)\n", Library->Functions.Num(), Missing);
}

TEST(Registration, FunctionTablesRunInNameOrder)
{
	EnsureEngineStarted();
	for (const char* ClassName : {"KorvikBPLibrary", "VandrelFunc"})
	{
		UClass* Class = FindClass(FString(ClassName));
		ASSERT_NE(Class, nullptr) << ClassName;
		// Starts at 1 because each entry is compared with the one before it; a table with a single
		// entry has nothing to compare.
		for (int32 Index = 1; Index < Class->Functions.Num(); ++Index)
		{
			// Lower case decides the place of the underscore: FlipQuad_PrioritizeAvgSize comes
			// before FlipQuadTriEdge because '_' (95) is below 't' (116), while upper-case 'T'
			// (84) would reverse them. The strict comparison also rejects names that differ only
			// in case.
			EXPECT_LT(SortKey(Class->Functions[Index - 1]->GetFName()), SortKey(Class->Functions[Index]->GetFName())) << ClassName;
		}
		for (int32 Index = 1; Index < Class->NativeFunctionLookupTable.Num(); ++Index)
		{
			// The lookup table is a separate list with its own order, so it gets its own pass.
			EXPECT_LT(SortKey(Class->NativeFunctionLookupTable[Index - 1].Key), SortKey(Class->NativeFunctionLookupTable[Index].Key)) << ClassName;
		}
	}
}

TEST(Registration, HostModuleFunctionIsPrivate)
{
	EnsureEngineStarted();
	UClass* Vandrel = FindClass(FString("VandrelFunc"));
	ASSERT_NE(Vandrel, nullptr);
	// Fatal, because the next line reads element 0.
	ASSERT_EQ(Vandrel->Functions.Num(), 1);
	const UFunction* Plane = Vandrel->Functions[0];
	EXPECT_EQ(NameOf(Plane), "GeneratePlaneFromBounds");
	// Same common checks as for the library, but here private access is required and a public flag
	// is a failure.
	ExpectCommonFlags(Plane, FUNC_Private);
	EXPECT_FALSE(Plane->HasAnyFunctionFlags(FUNC_BlueprintPure));
	EXPECT_FALSE(Plane->HasAnyFunctionFlags(FUNC_HasOutParms));
	// Keeps the two classes apart: if this name were added to a group, the library would be
	// expected to offer it.
	EXPECT_EQ(TopicByOperation().count(NameOf(Plane)), 0u) << "the host module's function is not a library operation";
}
