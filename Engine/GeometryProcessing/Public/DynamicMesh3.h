// FDynamicMesh3: an editable triangle mesh with double-precision positions, optional per-vertex
// attributes, triangle groups, an attribute set of per-corner overlays and edge topology.
//
// Ids are stable: removing a vertex or triangle frees its id for later reuse, so the ids of an
// edited mesh can have gaps. Walk them with VertexIndicesItr()/TriangleIndicesItr() or test them
// with IsVertex()/IsTriangle() below MaxVertexID()/MaxTriangleID().
#pragma once

#include "GeometryTypes.h"

#include <memory>
#include <vector>

namespace Geometry
{

constexpr int InvalidID = -1;
// Returned by AppendTriangle for a triangle that would give an edge a third triangle.
constexpr int NonManifoldID = -2;
// Returned by AppendTriangle for a triangle whose three vertices already form a triangle.
constexpr int DuplicateTriangleID = -3;

enum class EMeshResult
{
	Ok,
	Failed_NotAVertex,
	Failed_NotATriangle,
	Failed_VertexStillReferenced,
};

class FDynamicMesh3;

// Per-corner values: each triangle names three elements of the overlay (or none yet).
template <typename ElementType>
class TDynamicMeshOverlay
{
public:
	int AppendElement(const ElementType& Value)
	{
		Elements.push_back(Value);
		return static_cast<int>(Elements.size()) - 1;
	}
	int ElementCount() const { return static_cast<int>(Elements.size()); }
	bool IsElement(int ElementID) const { return ElementID >= 0 && ElementID < ElementCount(); }
	const ElementType& GetElement(int ElementID) const
	{
		GEOMETRY_CHECK(IsElement(ElementID));
		return Elements[ElementID];
	}
	void SetElement(int ElementID, const ElementType& Value)
	{
		GEOMETRY_CHECK(IsElement(ElementID));
		Elements[ElementID] = Value;
	}
	bool IsSetTriangle(int TriangleID) const
	{
		return TriangleID >= 0 && TriangleID < static_cast<int>(TriangleElements.size()) && TriangleElements[TriangleID].A >= 0;
	}
	FIndex3i GetTriangle(int TriangleID) const
	{
		return (TriangleID >= 0 && TriangleID < static_cast<int>(TriangleElements.size())) ? TriangleElements[TriangleID] : FIndex3i::Invalid();
	}
	// Refuses element ids that do not exist.
	bool SetTriangle(int TriangleID, const FIndex3i& ElementIDs)
	{
		if (TriangleID < 0 || !IsElement(ElementIDs.A) || !IsElement(ElementIDs.B) || !IsElement(ElementIDs.C))
		{
			return false;
		}
		if (TriangleID >= static_cast<int>(TriangleElements.size()))
		{
			TriangleElements.resize(TriangleID + 1, FIndex3i::Invalid());
		}
		TriangleElements[TriangleID] = ElementIDs;
		return true;
	}
	void ClearTriangle(int TriangleID)
	{
		if (TriangleID >= 0 && TriangleID < static_cast<int>(TriangleElements.size()))
		{
			TriangleElements[TriangleID] = FIndex3i::Invalid();
		}
	}
	void ClearElements()
	{
		Elements.clear();
		TriangleElements.clear();
	}

private:
	std::vector<ElementType> Elements;
	std::vector<FIndex3i> TriangleElements;
};

using FDynamicMeshNormalOverlay = TDynamicMeshOverlay<FVector3f>;
using FDynamicMeshUVOverlay = TDynamicMeshOverlay<FVector2f>;

class FDynamicMeshAttributeSet
{
public:
	FDynamicMeshNormalOverlay* PrimaryNormals() { return &Normals; }
	const FDynamicMeshNormalOverlay* PrimaryNormals() const { return &Normals; }
	FDynamicMeshUVOverlay* PrimaryUV() { return &UVs; }
	const FDynamicMeshUVOverlay* PrimaryUV() const { return &UVs; }

	// The mesh keeps the overlays in step with its triangles.
	void OnRemoveTriangle(int TriangleID)
	{
		Normals.ClearTriangle(TriangleID);
		UVs.ClearTriangle(TriangleID);
	}

private:
	FDynamicMeshNormalOverlay Normals;
	FDynamicMeshUVOverlay UVs;
};

// Live ids of a vector of flags, in ascending order.
class FRefCountIndexRange
{
public:
	class FIterator
	{
	public:
		FIterator(const std::vector<int>* InCounts, int InIndex) : Counts(InCounts), Index(InIndex) { Skip(); }
		int operator*() const { return Index; }
		FIterator& operator++()
		{
			++Index;
			Skip();
			return *this;
		}
		bool operator!=(const FIterator& Other) const { return Index != Other.Index; }
		bool operator==(const FIterator& Other) const { return Index == Other.Index; }

	private:
		void Skip()
		{
			const int Num = static_cast<int>(Counts->size());
			while (Index < Num && (*Counts)[Index] < 0)
			{
				++Index;
			}
		}
		const std::vector<int>* Counts;
		int Index;
	};

	explicit FRefCountIndexRange(const std::vector<int>* InCounts) : Counts(InCounts) {}
	FIterator begin() const { return FIterator(Counts, 0); }
	FIterator end() const { return FIterator(Counts, static_cast<int>(Counts->size())); }

private:
	const std::vector<int>* Counts;
};

struct FEdge
{
	FIndex2i Vert; // lower vertex id first
	FIndex2i Tri; // Tri.B is InvalidID on a border edge
};

class FDynamicMesh3
{
public:
	explicit FDynamicMesh3(bool bWantVertexNormals = false, bool bWantVertexColors = false, bool bWantVertexUVs = false, bool bWantTriangleGroups = false);
	FDynamicMesh3(const FDynamicMesh3& Other);
	FDynamicMesh3& operator=(const FDynamicMesh3& Other);
	FDynamicMesh3(FDynamicMesh3&& Other) noexcept = default;
	FDynamicMesh3& operator=(FDynamicMesh3&& Other) noexcept = default;
	~FDynamicMesh3();

	void Clear();

	// Counts and ids
	int VertexCount() const { return VertexCountValue; }
	int TriangleCount() const { return TriangleCountValue; }
	int EdgeCount() const { return EdgeCountValue; }
	int MaxVertexID() const { return static_cast<int>(VertexRefCounts.size()); }
	int MaxTriangleID() const { return static_cast<int>(TriangleRefCounts.size()); }
	int MaxEdgeID() const { return static_cast<int>(EdgeRefCounts.size()); }
	bool IsVertex(int VertexID) const { return VertexID >= 0 && VertexID < MaxVertexID() && VertexRefCounts[VertexID] >= 0; }
	bool IsTriangle(int TriangleID) const { return TriangleID >= 0 && TriangleID < MaxTriangleID() && TriangleRefCounts[TriangleID] >= 0; }
	bool IsEdge(int EdgeID) const { return EdgeID >= 0 && EdgeID < MaxEdgeID() && EdgeRefCounts[EdgeID] >= 0; }
	FRefCountIndexRange VertexIndicesItr() const { return FRefCountIndexRange(&VertexRefCounts); }
	FRefCountIndexRange TriangleIndicesItr() const { return FRefCountIndexRange(&TriangleRefCounts); }
	FRefCountIndexRange EdgeIndicesItr() const { return FRefCountIndexRange(&EdgeRefCounts); }

	// Vertices
	int AppendVertex(const FVector3d& Position);
	FVector3d GetVertex(int VertexID) const
	{
		GEOMETRY_CHECK(IsVertex(VertexID));
		return Positions[VertexID];
	}
	void SetVertex(int VertexID, const FVector3d& Position)
	{
		GEOMETRY_CHECK(IsVertex(VertexID));
		Positions[VertexID] = Position;
	}
	// Removes the vertex; with bRemoveTriangles its triangles go first, otherwise a vertex still
	// used by a triangle is kept and the call fails.
	EMeshResult RemoveVertex(int VertexID, bool bRemoveTriangles = true);
	// Number of triangles that use the vertex.
	int GetVtxTriangleCount(int VertexID) const
	{
		GEOMETRY_CHECK(IsVertex(VertexID));
		return VertexRefCounts[VertexID];
	}
	void GetVtxTriangles(int VertexID, std::vector<int>& OutTriangles) const;
	void GetVtxEdges(int VertexID, std::vector<int>& OutEdges) const;
	bool IsBoundaryVertex(int VertexID) const;

	// Per-vertex attributes: each is on or off for the whole mesh. Setters are ignored while the
	// attribute is off, getters then return the default.
	bool HasVertexNormals() const { return bHasVertexNormals; }
	bool HasVertexColors() const { return bHasVertexColors; }
	bool HasVertexUVs() const { return bHasVertexUVs; }
	void EnableVertexNormals(const FVector3f& InitialNormal);
	void EnableVertexColors(const FVector3f& InitialColor);
	void EnableVertexUVs(const FVector2f& InitialUV);
	void DiscardVertexNormals();
	void DiscardVertexColors();
	void DiscardVertexUVs();
	FVector3f GetVertexNormal(int VertexID) const;
	FVector3f GetVertexColor(int VertexID) const;
	FVector2f GetVertexUV(int VertexID) const;
	void SetVertexNormal(int VertexID, const FVector3f& Normal);
	void SetVertexColor(int VertexID, const FVector3f& Color);
	void SetVertexUV(int VertexID, const FVector2f& UV);

	static constexpr FVector3f DefaultNormal() { return FVector3f(0, 0, 1); }
	static constexpr FVector3f DefaultColor() { return FVector3f(1, 1, 1); }
	static constexpr FVector2f DefaultUV() { return FVector2f(0, 0); }

	// Triangles. AppendTriangle refuses a triangle naming no vertex or repeating one (InvalidID),
	// one that would give an edge a third triangle (NonManifoldID) and one whose vertices already
	// form a triangle in either orientation (DuplicateTriangleID); the mesh is unchanged then.
	int AppendTriangle(int A, int B, int C, int GroupID = 0);
	int AppendTriangle(const FIndex3i& Tri, int GroupID = 0) { return AppendTriangle(Tri.A, Tri.B, Tri.C, GroupID); }

	// The triangles (three indices each) that AppendTriangle would take, in order, on a mesh of
	// NumVertices vertices and no triangles: the same refusals without building the mesh. Indices
	// read as unsigned, so negative ones name no vertex.
	static std::vector<unsigned int> AcceptedTriangles(const unsigned int* Indices, size_t NumIndices, int NumVertices);
	FIndex3i GetTriangle(int TriangleID) const
	{
		GEOMETRY_CHECK(IsTriangle(TriangleID));
		return Triangles[TriangleID];
	}
	FIndex3i GetTriEdges(int TriangleID) const
	{
		GEOMETRY_CHECK(IsTriangle(TriangleID));
		return TriangleEdges[TriangleID];
	}
	EMeshResult RemoveTriangle(int TriangleID, bool bRemoveIsolatedVertices = true);
	// Removes every triangle and edge and keeps the vertices: the state, free ids and their reuse
	// order included, of removing the triangles one by one in ascending id order with
	// bRemoveIsolatedVertices off, in one pass.
	void RemoveAllTriangles();
	// Turns the triangle over (swaps two corners); its edges keep their triangles.
	EMeshResult ReverseTriOrientation(int TriangleID);
	int FindTriangle(int A, int B, int C) const;
	FVector3d GetTriNormal(int TriangleID) const;
	double GetTriArea(int TriangleID) const;
	FVector3d GetTriCentroid(int TriangleID) const;

	// Triangle groups
	bool HasTriangleGroups() const { return bHasTriangleGroups; }
	void EnableTriangleGroups(int InitialGroup = 0);
	void DiscardTriangleGroups();
	int GetTriangleGroup(int TriangleID) const;
	void SetTriangleGroup(int TriangleID, int GroupID);
	int MaxGroupID() const { return MaxGroupIDValue; }
	int AllocateTriangleGroup() { return ++MaxGroupIDValue; }

	// Attribute set
	bool HasAttributes() const { return static_cast<bool>(AttributeSet); }
	void EnableAttributes();
	void DiscardAttributes() { AttributeSet.reset(); }
	FDynamicMeshAttributeSet* Attributes() { return AttributeSet.get(); }
	const FDynamicMeshAttributeSet* Attributes() const { return AttributeSet.get(); }

	// Edges
	int FindEdge(int VertexA, int VertexB) const;
	const FEdge& GetEdge(int EdgeID) const
	{
		GEOMETRY_CHECK(IsEdge(EdgeID));
		return Edges[EdgeID];
	}
	bool IsBoundaryEdge(int EdgeID) const { return GetEdge(EdgeID).Tri.B == InvalidID; }
	// True when every edge has two triangles (an empty mesh is closed).
	bool IsClosed() const;

	// Rebuilds the mesh from positions and triangles, dropping the attributes; refused triangles
	// are left out. Returns the number of refused triangles.
	int Rebuild(const std::vector<FVector3d>& InPositions, const std::vector<FIndex3i>& InTriangles);

	// Debug aid for tests: every internal link agrees with every other.
	bool CheckValidity() const;

private:
	int AllocateID(std::vector<int>& RefCounts, std::vector<int>& FreeList);
	int AddEdge(int VertexA, int VertexB, int TriangleID);
	void RemoveEdge(int EdgeID);
	void LinkEdgeToVertex(int EdgeID, int VertexID);
	void UnlinkEdgeFromVertex(int EdgeID, int VertexID);
	int& NextEdgeOf(int EdgeID, int VertexID);

	// Ids: a count below zero marks a free id.
	std::vector<int> VertexRefCounts; // number of triangles using the vertex
	std::vector<int> TriangleRefCounts;
	std::vector<int> EdgeRefCounts;
	std::vector<int> FreeVertices, FreeTriangles, FreeEdges;
	int VertexCountValue = 0;
	int TriangleCountValue = 0;
	int EdgeCountValue = 0;

	std::vector<FVector3d> Positions;
	std::vector<FVector3f> VertexNormals;
	std::vector<FVector3f> VertexColors;
	std::vector<FVector2f> VertexUVs;
	bool bHasVertexNormals = false;
	bool bHasVertexColors = false;
	bool bHasVertexUVs = false;

	std::vector<FIndex3i> Triangles;
	std::vector<FIndex3i> TriangleEdges;
	std::vector<int> TriangleGroups;
	bool bHasTriangleGroups = false;
	int MaxGroupIDValue = 0;

	std::vector<FEdge> Edges;
	// Each vertex heads a singly linked list of its edges, threaded through the edges themselves.
	// FindEdge walks the shorter of the two lists, so a fan centre of high valence stays cheap.
	std::vector<int> VertexFirstEdge;
	std::vector<int> VertexEdgeCounts;
	std::vector<FIndex2i> EdgeNext; // next edge around Vert.A, next edge around Vert.B

	std::unique_ptr<FDynamicMeshAttributeSet> AttributeSet;
};

} // namespace Geometry
