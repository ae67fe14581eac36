// Reflection of the library class, its records, enumerations and delegate signature.
#include "KorvikBPLibrary.h"

// The enumerations below carry their values as literals, so a renumbered enumerator must be
// carried over by hand. Zero does not mean none everywhere: E_None is 0 in BooleanType, but 3 in
// AxisEnum and 4 in ColorChannelEnum, where 0 is E_X and E_R.
KORVIK_IMPLEMENT_CLASS(UKorvikBPLibrary, "/Script/Korvik", nullptr)

KORVIK_STRUCT(FMeshData, "MeshData", "/Script/Korvik", [](auto& B) {
	// Each entry pairs a text name with a member pointer. The compiler checks that the member
	// exists but not that the text matches it, so a renamed member needs both edited.
	B.Field("Verts", &FMeshData::Verts)
		.Field("Tris", &FMeshData::Tris)
		.Field("Normals", &FMeshData::Normals)
		.Field("UVs", &FMeshData::UVs)
		.Field("Colors", &FMeshData::Colors)
		.Field("Time", &FMeshData::Time)
		.Field("Updated", &FMeshData::Updated);
})
KORVIK_STRUCT(FMeshDataStorage, "MeshDataStorage", "/Script/Korvik", [](auto& B) {
	// Time and Updated are also registered for FMeshData; the pointers here name the storage
	// record's own members, so an entry copied between the two blocks needs its struct name
	// changed.
	B.Field("Array", &FMeshDataStorage::Array)
		.Field("Map", &FMeshDataStorage::Map)
		.Field("Name", &FMeshDataStorage::Name)
		.Field("Time", &FMeshDataStorage::Time)
		.Field("Updated", &FMeshDataStorage::Updated);
})
KORVIK_STRUCT(FCollapseVerts, "CollapseVerts", "/Script/Korvik",
	[](auto& B) { B.Field("Locations", &FCollapseVerts::Locations).Field("Radii", &FCollapseVerts::Radii).Field("CollapseTo", &FCollapseVerts::CollapseTo); })
KORVIK_STRUCT(FTriEdge, "TriEdge", "/Script/Korvik", [](auto& B) { B.Field("A", &FTriEdge::A).Field("B", &FTriEdge::B); })
KORVIK_STRUCT(FCoord, "Coord", "/Script/Korvik", [](auto& B) { B.Field("X", &FCoord::X).Field("Y", &FCoord::Y).Field("Z", &FCoord::Z).Field("A", &FCoord::A); })

KORVIK_ENUM(AxisEnum, "/Script/Korvik", {"E_X", 0}, {"E_Y", 1}, {"E_Z", 2}, {"E_None", 3})
KORVIK_ENUM(BooleanType, "/Script/Korvik", {"E_None", 0}, {"E_Union", 1}, {"E_Intersection", 2}, {"E_Difference", 3}, {"E_TrimInside", 4}, {"E_TrimOutside", 5},
	{"E_NewGroupInside", 6}, {"E_NewGroupOutside", 7})
KORVIK_ENUM(ColorChannelEnum, "/Script/Korvik", {"E_R", 0}, {"E_G", 1}, {"E_B", 2}, {"E_A", 3}, {"E_None", 4})
KORVIK_ENUM(InterpolationTypeEnum, "/Script/Korvik", {"E_None", 0}, {"E_Nearest", 1}, {"E_Linear", 2})
KORVIK_ENUM(LoopPreProcessType, "/Script/Korvik", {"E_None", 0}, {"E_Uniform", 1}, {"E_SubDivide", 2}, {"E_Reduce", 3}, {"E_RemoveColinear", 4})
KORVIK_ENUM(StripSide, "/Script/Korvik", {"E_LeftSided", 0}, {"E_Centered", 1}, {"E_RightSided", 2})

KORVIK_DELEGATE_SIGNATURE(FAsyncBooleanDelegate, "AsyncBooleanDelegate", "/Script/Korvik", "const FMeshData& out")
