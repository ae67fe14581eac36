/*
 * Keeps an indexed triangle mesh in which vertices, edges and triangles have stable ids, and edits
 * it without moving other elements. A reference count array per element kind tells live ids (0 or
 * more) from freed ones (-1), and freed ids wait on a list for reuse. Appending a triangle finds
 * or creates its three edges, and removing one releases them, so edges exist only while a triangle
 * uses them. Each vertex heads a linked list threaded through its edges, which the neighbourhood
 * queries walk. A separate static pass predicts, from a raw index list alone, which triangles
 * appending would take.
 */
#include "DynamicMesh3.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

namespace Geometry
{

// A channel not asked for here keeps no array at all: its getter then returns the default value
// and its setter does nothing, until the matching Enable call sizes the array.
FDynamicMesh3::FDynamicMesh3(bool bWantVertexNormals, bool bWantVertexColors, bool bWantVertexUVs, bool bWantTriangleGroups)
	: bHasVertexNormals(bWantVertexNormals), bHasVertexColors(bWantVertexColors), bHasVertexUVs(bWantVertexUVs), bHasTriangleGroups(bWantTriangleGroups)
{}

FDynamicMesh3::FDynamicMesh3(const FDynamicMesh3& Other) { *this = Other; }

FDynamicMesh3& FDynamicMesh3::operator=(const FDynamicMesh3& Other)
{
	if (this == &Other)
	{
		return *this;
	}
	VertexRefCounts = Other.VertexRefCounts;
	TriangleRefCounts = Other.TriangleRefCounts;
	EdgeRefCounts = Other.EdgeRefCounts;
	FreeVertices = Other.FreeVertices;
	FreeTriangles = Other.FreeTriangles;
	FreeEdges = Other.FreeEdges;
	VertexCountValue = Other.VertexCountValue;
	TriangleCountValue = Other.TriangleCountValue;
	EdgeCountValue = Other.EdgeCountValue;
	Positions = Other.Positions;
	VertexNormals = Other.VertexNormals;
	VertexColors = Other.VertexColors;
	VertexUVs = Other.VertexUVs;
	bHasVertexNormals = Other.bHasVertexNormals;
	bHasVertexColors = Other.bHasVertexColors;
	bHasVertexUVs = Other.bHasVertexUVs;
	Triangles = Other.Triangles;
	TriangleEdges = Other.TriangleEdges;
	TriangleGroups = Other.TriangleGroups;
	bHasTriangleGroups = Other.bHasTriangleGroups;
	MaxGroupIDValue = Other.MaxGroupIDValue;
	Edges = Other.Edges;
	VertexFirstEdge = Other.VertexFirstEdge;
	VertexEdgeCounts = Other.VertexEdgeCounts;
	EdgeNext = Other.EdgeNext;
	// The attribute set is held by a unique pointer, so it is cloned: the two meshes never share
	// one, and a source without a set drops the one held here.
	AttributeSet = Other.AttributeSet ? std::make_unique<FDynamicMeshAttributeSet>(*Other.AttributeSet) : nullptr;
	return *this;
}

FDynamicMesh3::~FDynamicMesh3() = default;

void FDynamicMesh3::Clear()
{
	const bool bNormals = bHasVertexNormals, bColors = bHasVertexColors, bUVs = bHasVertexUVs, bGroups = bHasTriangleGroups;
	// Read before the assignment below, which replaces the attribute set along with the rest. The
	// set made afterwards is a new one; only its presence survives, not its contents.
	const bool bAttributes = HasAttributes();
	*this = FDynamicMesh3(bNormals, bColors, bUVs, bGroups);
	if (bAttributes)
	{
		EnableAttributes();
	}
}

// Gives a live id with count 0. Callers tell a new id from a reused one by comparing it with the
// size of their data array, so these arrays must grow in step with RefCounts: with 5 entries and
// nothing free the id is 5, equal to the old size, and the caller appends; a reused id is smaller
// and its slot is overwritten.
int FDynamicMesh3::AllocateID(std::vector<int>& RefCounts, std::vector<int>& FreeList)
{
	// Most recently freed id first.
	if (!FreeList.empty())
	{
		const int ID = FreeList.back();
		FreeList.pop_back();
		RefCounts[ID] = 0;
		return ID;
	}
	RefCounts.push_back(0);
	return static_cast<int>(RefCounts.size()) - 1;
}

int FDynamicMesh3::AppendVertex(const FVector3d& Position)
{
	const int ID = AllocateID(VertexRefCounts, FreeVertices);
	if (ID == static_cast<int>(Positions.size()))
	{
		Positions.push_back(Position);
		VertexFirstEdge.push_back(InvalidID);
		VertexEdgeCounts.push_back(0);
		if (bHasVertexNormals)
			VertexNormals.push_back(DefaultNormal());
		if (bHasVertexColors)
			VertexColors.push_back(DefaultColor());
		if (bHasVertexUVs)
			VertexUVs.push_back(DefaultUV());
	}
	else
	{
		// A reused slot still holds the data of the removed vertex, so each enabled channel goes
		// back to its default as it would for a new slot.
		Positions[ID] = Position;
		VertexFirstEdge[ID] = InvalidID;
		VertexEdgeCounts[ID] = 0;
		if (bHasVertexNormals)
			VertexNormals[ID] = DefaultNormal();
		if (bHasVertexColors)
			VertexColors[ID] = DefaultColor();
		if (bHasVertexUVs)
			VertexUVs[ID] = DefaultUV();
	}
	++VertexCountValue;
	return ID;
}

// Without bRemoveTriangles a vertex in use is refused and the mesh stays unchanged. With it, the
// triangles around the vertex go first, which also frees their edges; neighbours left without
// triangles stay as isolated vertices.
EMeshResult FDynamicMesh3::RemoveVertex(int VertexID, bool bRemoveTriangles)
{
	if (!IsVertex(VertexID))
	{
		return EMeshResult::Failed_NotAVertex;
	}
	if (VertexRefCounts[VertexID] > 0)
	{
		if (!bRemoveTriangles)
		{
			return EMeshResult::Failed_VertexStillReferenced;
		}
		// Collected into a separate list because each removal changes the edge list that
		// GetVtxTriangles walks. RemoveTriangle gets false so that it does not free this vertex
		// itself when the count reaches 0; the lines below would then free the id a second time.
		std::vector<int> Tris;
		GetVtxTriangles(VertexID, Tris);
		for (int TriangleID : Tris)
		{
			RemoveTriangle(TriangleID, false);
		}
	}
	VertexRefCounts[VertexID] = -1;
	FreeVertices.push_back(VertexID);
	--VertexCountValue;
	return EMeshResult::Ok;
}

// Every edge sits in two singly linked lists, one per end. EdgeNext[EdgeID].A continues the list
// of Vert.A and .B that of Vert.B, so VertexID must be one of the two ends: any other id silently
// selects the B link. The reference lets callers rewrite the link in place.
int& FDynamicMesh3::NextEdgeOf(int EdgeID, int VertexID) { return Edges[EdgeID].Vert.A == VertexID ? EdgeNext[EdgeID].A : EdgeNext[EdgeID].B; }

// Inserts at the head, so a vertex's list runs from the newest edge to the oldest.
// Edges[EdgeID].Vert must already be set, since NextEdgeOf reads it to pick the link.
void FDynamicMesh3::LinkEdgeToVertex(int EdgeID, int VertexID)
{
	NextEdgeOf(EdgeID, VertexID) = VertexFirstEdge[VertexID];
	VertexFirstEdge[VertexID] = EdgeID;
	++VertexEdgeCounts[VertexID];
}

void FDynamicMesh3::UnlinkEdgeFromVertex(int EdgeID, int VertexID)
{
	// Link points at the place that holds the current id, either the vertex's head or the previous
	// edge's next field, so removing the first edge needs no special case. In a list 7, 3, 5,
	// removing 3 writes 5 into the next field of 7.
	int* Link = &VertexFirstEdge[VertexID];
	while (*Link != InvalidID)
	{
		if (*Link == EdgeID)
		{
			*Link = NextEdgeOf(EdgeID, VertexID);
			--VertexEdgeCounts[VertexID];
			return;
		}
		Link = &NextEdgeOf(*Link, VertexID);
	}
	// Reached only when the walk ends without meeting the edge, meaning the vertex lists and the
	// edge array disagree.
	GEOMETRY_CHECK(false && "edge missing from its vertex list");
}

int FDynamicMesh3::FindEdge(int VertexA, int VertexB) const
{
	if (!IsVertex(VertexA) || !IsVertex(VertexB) || VertexA == VertexB)
	{
		return InvalidID;
	}
	// The edge would be in the lists of both ends, so the shorter one is enough. With 40 edges at
	// VertexA and 3 at VertexB, at most 3 are looked at.
	const int Walk = VertexEdgeCounts[VertexA] <= VertexEdgeCounts[VertexB] ? VertexA : VertexB;
	const int Other = Walk == VertexA ? VertexB : VertexA;
	for (int EdgeID = VertexFirstEdge[Walk]; EdgeID != InvalidID;)
	{
		const FEdge& Edge = Edges[EdgeID];
		if (Edge.Vert.A == Other || Edge.Vert.B == Other)
		{
			return EdgeID;
		}
		EdgeID = Edge.Vert.A == Walk ? EdgeNext[EdgeID].A : EdgeNext[EdgeID].B;
	}
	return InvalidID;
}

// The caller must have made sure that no edge joins the two vertices yet. The ends are stored
// lower id first and the first triangle goes into Tri.A; Tri.B stays InvalidID until a second
// triangle arrives.
int FDynamicMesh3::AddEdge(int VertexA, int VertexB, int TriangleID)
{
	const int ID = AllocateID(EdgeRefCounts, FreeEdges);
	FEdge Edge;
	Edge.Vert = FIndex2i(std::min(VertexA, VertexB), std::max(VertexA, VertexB));
	Edge.Tri = FIndex2i(TriangleID, InvalidID);
	if (ID == static_cast<int>(Edges.size()))
	{
		Edges.push_back(Edge);
		EdgeNext.push_back(FIndex2i::Invalid());
	}
	else
	{
		Edges[ID] = Edge;
		EdgeNext[ID] = FIndex2i::Invalid();
	}
	// Linking comes after the edge is stored, because NextEdgeOf looks up its ends to choose
	// between the A and B links.
	LinkEdgeToVertex(ID, Edge.Vert.A);
	LinkEdgeToVertex(ID, Edge.Vert.B);
	++EdgeCountValue;
	return ID;
}

// Called once no triangle uses the edge. Both unlinks read the stored ends, so they come before
// the id is given back.
void FDynamicMesh3::RemoveEdge(int EdgeID)
{
	UnlinkEdgeFromVertex(EdgeID, Edges[EdgeID].Vert.A);
	UnlinkEdgeFromVertex(EdgeID, Edges[EdgeID].Vert.B);
	EdgeRefCounts[EdgeID] = -1;
	FreeEdges.push_back(EdgeID);
	--EdgeCountValue;
}

// Looks only at the one or two triangles on edge AB for one that holds C. Corner order plays no
// part, so (0, 1, 2) is also found as (1, 0, 2).
int FDynamicMesh3::FindTriangle(int A, int B, int C) const
{
	const int EdgeID = FindEdge(A, B);
	if (EdgeID == InvalidID)
	{
		return InvalidID;
	}
	const FEdge& Edge = Edges[EdgeID];
	for (int Side = 0; Side < 2; ++Side)
	{
		const int TriangleID = Edge.Tri[Side];
		if (TriangleID != InvalidID && Triangles[TriangleID].Contains(C))
		{
			return TriangleID;
		}
	}
	return InvalidID;
}

// Returns the new id, or a negative code with the mesh unchanged: InvalidID for a dead or repeated
// corner, NonManifoldID when an edge already has two triangles, DuplicateTriangleID when the same
// three vertices are already joined. All tests run before anything is allocated. The full-edge
// test comes first, so a repeat that has a full edge reports NonManifoldID.
int FDynamicMesh3::AppendTriangle(int A, int B, int C, int GroupID)
{
	if (!IsVertex(A) || !IsVertex(B) || !IsVertex(C) || A == B || B == C || C == A)
	{
		return InvalidID;
	}
	const int Corners[3] = {A, B, C};
	int ExistingEdges[3];
	for (int i = 0; i < 3; ++i)
	{
		ExistingEdges[i] = FindEdge(Corners[i], Corners[(i + 1) % 3]);
		if (ExistingEdges[i] != InvalidID && Edges[ExistingEdges[i]].Tri.B != InvalidID)
		{
			return NonManifoldID;
		}
	}
	// A triangle on these three vertices would own edge AB, so without that edge there is nothing
	// to search for.
	if (ExistingEdges[0] != InvalidID && FindTriangle(A, B, C) != InvalidID)
	{
		return DuplicateTriangleID;
	}

	const int ID = AllocateID(TriangleRefCounts, FreeTriangles);
	if (ID == static_cast<int>(Triangles.size()))
	{
		Triangles.push_back(FIndex3i(A, B, C));
		TriangleEdges.push_back(FIndex3i::Invalid());
		if (bHasTriangleGroups)
			TriangleGroups.push_back(GroupID);
	}
	else
	{
		Triangles[ID] = FIndex3i(A, B, C);
		if (bHasTriangleGroups)
			TriangleGroups[ID] = GroupID;
	}
	if (bHasTriangleGroups)
	{
		// The maximum only rises here; removing triangles does not lower it, so it is an upper
		// bound on the groups in use.
		MaxGroupIDValue = std::max(MaxGroupIDValue, GroupID);
	}
	for (int i = 0; i < 3; ++i)
	{
		if (ExistingEdges[i] == InvalidID)
		{
			TriangleEdges[ID][i] = AddEdge(Corners[i], Corners[(i + 1) % 3], ID);
		}
		else
		{
			// Tri.B is known to be free: the loop above refused any existing edge that had it
			// filled.
			Edges[ExistingEdges[i]].Tri.B = ID;
			TriangleEdges[ID][i] = ExistingEdges[i];
		}
		++VertexRefCounts[Corners[i]];
	}
	++TriangleCountValue;
	return ID;
}

namespace
{
// Whether a triangle can be taken at all: three distinct corners, each naming a vertex.
bool IsWholeTriangle(const unsigned int* T, unsigned int NumVertices)
{
	// Indices are unsigned, so a negative id converted to unsigned fails the range test as a huge
	// value.
	return T[0] < NumVertices && T[1] < NumVertices && T[2] < NumVertices && T[0] != T[1] && T[1] != T[2] && T[2] != T[0];
}

// True when no whole triangle of the list can be refused for its edges, whatever the order: every
// edge lies on at most two whole triangles, and no two of them share all three vertices. Then the
// mesh takes exactly the whole triangles (NumWhole of them). Far cheaper than following the order:
// the edges are only grouped by their lower vertex (a counting sort), with no table that changes as
// triangles come.
bool NoEdgeRefusals(const unsigned int* Indices, size_t NumTriangles, unsigned int NumVertices, size_t& NumWhole)
{
	// Each edge under its lower vertex: the higher vertex and the triangle's third corner.
	struct FEdgeEnd
	{
		unsigned int Other;
		unsigned int Third;
		bool operator<(const FEdgeEnd& B) const { return Other < B.Other || (Other == B.Other && Third < B.Third); }
	};
	// One entry more than there are vertices: the last one receives no count and ends up holding
	// the total, which closes the range of the last vertex.
	std::vector<unsigned int> End(static_cast<size_t>(NumVertices) + 1, 0);
	size_t NumEnds = 0;
	for (size_t Tri = 0; Tri < NumTriangles; ++Tri)
	{
		const unsigned int* T = Indices + 3 * Tri;
		if (IsWholeTriangle(T, NumVertices))
		{
			++End[std::min(T[0], T[1])];
			++End[std::min(T[1], T[2])];
			++End[std::min(T[2], T[0])];
			NumEnds += 3;
		}
	}
	NumWhole = NumEnds / 3;
	// The running sums below are unsigned int, so a list with too many edge ends for them is
	// handed back to the caller's table method.
	if (NumEnds >= std::numeric_limits<unsigned int>::max())
	{
		return false;
	}
	// Turns counts into end positions. For the single triangle (0, 1, 2) over 3 vertices the
	// counts are 2, 1, 0, 0 and the sums 2, 3, 3, 3; filling brings them down to 0, 2, 3, 3, so
	// vertex 0 owns entries 0 and 1, vertex 1 owns entry 2 and vertex 2 owns none.
	unsigned int Sum = 0;
	for (unsigned int& Count : End)
	{
		Sum += Count;
		Count = Sum;
	}
	// Filled downward, so each vertex's entries end where the next vertex's begin; every entry is
	// written before it is read.
	const std::unique_ptr<FEdgeEnd[]> Ends = std::make_unique_for_overwrite<FEdgeEnd[]>(NumEnds);
	for (size_t Tri = 0; Tri < NumTriangles; ++Tri)
	{
		const unsigned int* T = Indices + 3 * Tri;
		if (IsWholeTriangle(T, NumVertices))
		{
			for (int K = 0; K < 3; ++K)
			{
				const unsigned int A = T[K], B = T[(K + 1) % 3];
				Ends[--End[std::min(A, B)]] = FEdgeEnd{std::max(A, B), T[(K + 2) % 3]};
			}
		}
	}
	// End[v] is now where vertex v's entries begin.
	for (unsigned int Vertex = 0; Vertex < NumVertices; ++Vertex)
	{
		FEdgeEnd* const First = Ends.get() + End[Vertex];
		FEdgeEnd* const Last = Ends.get() + End[Vertex + 1];
		const size_t Num = static_cast<size_t>(Last - First);
		// Comparing all pairs costs at most 24 * 23 / 2 = 276 steps, with no sorting; past that
		// size the quadratic cost would grow quickly, so the entries are sorted instead.
		if (Num > 24)
		{
			// A wide fan: sorted, equal edges sit together.
			std::sort(First, Last);
			for (size_t i = 1; i < Num; ++i)
			{
				// Refuses on two neighbours with the same edge and third corner, which are the
				// same triangle twice, or on three in a row with the same edge.
				if (First[i].Other == First[i - 1].Other &&
					(First[i].Third == First[i - 1].Third || (i >= 2 && First[i].Other == First[i - 2].Other)))
				{
					return false;
				}
			}
			continue;
		}
		for (size_t i = 0; i < Num; ++i)
		{
			int Uses = 1;
			for (size_t j = i + 1; j < Num; ++j)
			{
				// Uses rises only for entries on the same edge as entry i, itself counted as 1.
				// Two entries with different third corners pass; a third use, or an equal third
				// corner, fails.
				if (First[j].Other == First[i].Other && (++Uses > 2 || First[j].Third == First[i].Third))
				{
					return false;
				}
			}
		}
	}
	return true;
}
} // namespace

// Returns the corner indices, three per triangle and in input order, of the triangles that
// AppendTriangle would take one after another into a mesh holding just vertices 0 to NumVertices -
// 1. Indices past the last full group of three are ignored. When no edge can cause a refusal,
// copying the whole triangles is enough; otherwise the order matters and the table replays it.
std::vector<unsigned int> FDynamicMesh3::AcceptedTriangles(const unsigned int* Indices, size_t NumIndices, int NumVertices)
{
	// Edges in an open-addressed table keyed by their two vertices: the first triangle that took
	// the edge (its ordinal among those accepted) and how many did.
	struct FSlot
	{
		uint64_t Key;
		unsigned int Triangle;
		unsigned int Uses;
	};
	// No real key equals this: it would need both vertices to be 0xFFFFFFFF, while the corners
	// looked up are distinct and below Limit.
	constexpr uint64_t Empty = ~uint64_t(0);
	const size_t NumTriangles = NumIndices / 3;
	std::vector<unsigned int> Accepted;
	Accepted.reserve(NumTriangles * 3);
	if (NumTriangles == 0 || NumVertices <= 0)
	{
		return Accepted;
	}
	const unsigned int Limit = static_cast<unsigned int>(NumVertices);
	// The check takes four bytes per vertex, the table at least 64 per triangle: a few triangles over a
	// huge vertex array go straight to the table, so the room never grows past the table's.
	size_t NumWhole = 0;
	// The size test stands first so that NoEdgeRefusals, and its allocation, is skipped for sparse
	// input: 100 triangles qualify with up to 1600 vertices.
	if (static_cast<size_t>(NumVertices) <= 16 * NumTriangles && NoEdgeRefusals(Indices, NumTriangles, Limit, NumWhole))
	{
		if (NumWhole == NumTriangles)
		{
			Accepted.assign(Indices, Indices + 3 * NumTriangles);
			return Accepted;
		}
		for (size_t Tri = 0; Tri < NumTriangles; ++Tri)
		{
			if (IsWholeTriangle(Indices + 3 * Tri, Limit))
			{
				Accepted.insert(Accepted.end(), Indices + 3 * Tri, Indices + 3 * Tri + 3);
			}
		}
		return Accepted;
	}
	// At least 16 slots, and at least four per triangle. A triangle adds at most three edges, so
	// the table is never more than three quarters full and the probing in Find always meets its
	// key or an empty slot. Ten triangles need 40 slots and get 64, with Bits 6.
	int Bits = 4;
	while ((size_t(1) << Bits) < NumTriangles * 4)
	{
		++Bits;
	}
	const size_t Mask = (size_t(1) << Bits) - 1;
	std::vector<FSlot> Table(Mask + 1, FSlot{Empty, 0, 0});
	FSlot* const Slots = Table.data();
	// Returns the slot that holds Key, or the empty slot where it would go; the caller compares
	// the key to tell which. Probing steps to the next slot and wraps round through Mask.
	const auto Find = [Slots, Mask, Bits](uint64_t Key) {
		size_t Slot = static_cast<size_t>((Key * 0x9E3779B97F4A7C15ull) >> (64 - Bits)); // as Home below
		while (Slots[Slot].Key != Key && Slots[Slot].Key != Empty)
		{
			Slot = (Slot + 1) & Mask;
		}
		return Slot;
	};
	// Keeps the top Bits bits of the product, so the result is below the table size for any key.
	// The prefetches can therefore use it on triangles not yet checked for range.
	const auto Home = [Bits](uint64_t Key) { return static_cast<size_t>((Key * 0x9E3779B97F4A7C15ull) >> (64 - Bits)); };
	// The lower vertex goes in the high half, so both directions of an edge give one key: (5, 2)
	// and (2, 5) both become 2 in the high half and 5 in the low half.
	const auto KeyOf = [](unsigned int A, unsigned int B) { return (static_cast<uint64_t>(std::min(A, B)) << 32) | std::max(A, B); };
	// The slots of a later triangle's edges are fetched ahead: triangles come in any order, so
	// nearly every edge is a miss.
	constexpr size_t Ahead = 8;
	for (size_t Tri = 0; Tri < NumTriangles; ++Tri)
	{
		if (Tri + Ahead < NumTriangles)
		{
			const unsigned int* Next = Indices + 3 * (Tri + Ahead);
			__builtin_prefetch(Slots + Home(KeyOf(Next[0], Next[1])));
			__builtin_prefetch(Slots + Home(KeyOf(Next[1], Next[2])));
			__builtin_prefetch(Slots + Home(KeyOf(Next[2], Next[0])));
		}
		const unsigned int T[3] = {Indices[3 * Tri], Indices[3 * Tri + 1], Indices[3 * Tri + 2]};
		if (!IsWholeTriangle(T, Limit))
		{
			continue;
		}
		uint64_t Keys[3];
		size_t Found[3];
		bool bRefused = false;
		// Stops at the first full edge and leaves later Keys and Found entries unset; they are not
		// read, because a refused triangle is skipped right after the loop.
		for (int i = 0; i < 3 && !bRefused; ++i)
		{
			const unsigned int A = T[i], B = T[(i + 1) % 3];
			Keys[i] = KeyOf(A, B);
			Found[i] = Find(Keys[i]);
			bRefused = Slots[Found[i]].Key == Keys[i] && Slots[Found[i]].Uses >= 2;
		}
		if (bRefused)
		{
			continue;
		}
		// A repeat shares all three edges, so checking the first is enough. Its Uses is 1 here, as
		// full edges were refused above, so the recorded triangle is the only one on it.
		if (Slots[Found[0]].Key == Keys[0])
		{
			// The one triangle on the first edge repeats this one when it holds the third corner.
			const unsigned int* Other = Accepted.data() + 3 * static_cast<size_t>(Slots[Found[0]].Triangle);
			if (Other[0] == T[2] || Other[1] == T[2] || Other[2] == T[2])
			{
				continue;
			}
		}
		// Taken before the corners are appended, so it is this triangle's own position in
		// Accepted, which the duplicate test later uses to read its corners.
		const unsigned int Ordinal = static_cast<unsigned int>(Accepted.size() / 3);
		for (int i = 0; i < 3; ++i)
		{
			// Found again: an edge added just before may have taken the empty slot found first.
			FSlot& Slot = Slots[Find(Keys[i])];
			if (Slot.Key == Keys[i])
			{
				++Slot.Uses;
			}
			else
			{
				Slot = FSlot{Keys[i], Ordinal, 1};
			}
		}
		Accepted.insert(Accepted.end(), T, T + 3);
	}
	return Accepted;
}

// Edges are released first, then the triangle id, then the corner counts. By the time RemoveVertex
// may run for a corner, its count is 0 and no edge links to it any more.
EMeshResult FDynamicMesh3::RemoveTriangle(int TriangleID, bool bRemoveIsolatedVertices)
{
	if (!IsTriangle(TriangleID))
	{
		return EMeshResult::Failed_NotATriangle;
	}
	const FIndex3i Tri = Triangles[TriangleID];
	const FIndex3i TriEdges = TriangleEdges[TriangleID];
	for (int i = 0; i < 3; ++i)
	{
		// Keeps the rule that Tri.A is filled on every live edge. Removing triangle 4 from an edge
		// with (4, 9) leaves (9, InvalidID); removing 9 then empties Tri.A and the edge is freed.
		// The boundary tests depend on this by looking at Tri.B alone.
		FEdge& Edge = Edges[TriEdges[i]];
		if (Edge.Tri.A == TriangleID)
		{
			Edge.Tri.A = Edge.Tri.B;
		}
		Edge.Tri.B = InvalidID;
		if (Edge.Tri.A == InvalidID)
		{
			RemoveEdge(TriEdges[i]);
		}
	}
	if (AttributeSet)
	{
		AttributeSet->OnRemoveTriangle(TriangleID);
	}
	TriangleRefCounts[TriangleID] = -1;
	FreeTriangles.push_back(TriangleID);
	--TriangleCountValue;
	for (int i = 0; i < 3; ++i)
	{
		--VertexRefCounts[Tri[i]];
		if (bRemoveIsolatedVertices && VertexRefCounts[Tri[i]] == 0)
		{
			RemoveVertex(Tri[i], false);
		}
	}
	return EMeshResult::Ok;
}

// Does the work of calling RemoveTriangle for each id in rising order without taking isolated
// vertices, but skips unlinking each edge from its vertex lists. Vertices stay live with their
// data.
void FDynamicMesh3::RemoveAllTriangles()
{
	for (int TriangleID = 0; TriangleID < static_cast<int>(TriangleRefCounts.size()); ++TriangleID)
	{
		if (TriangleRefCounts[TriangleID] < 0)
		{
			continue;
		}
		// An edge is freed with the last of its triangles to go, in the order the one-by-one
		// removal frees it.
		const FIndex3i TriEdges = TriangleEdges[TriangleID];
		for (int i = 0; i < 3; ++i)
		{
			const FEdge& Edge = Edges[TriEdges[i]];
			// Tri pairs are not updated during the loop, so a lower id on the other side means
			// that triangle has already gone. For an edge shared by triangles 2 and 5, the visit
			// to 2 leaves it and the visit to 5 frees it.
			const int Other = Edge.Tri.A == TriangleID ? Edge.Tri.B : Edge.Tri.A;
			if (Other == InvalidID || Other < TriangleID)
			{
				EdgeRefCounts[TriEdges[i]] = -1;
				FreeEdges.push_back(TriEdges[i]);
				--EdgeCountValue;
			}
		}
		if (AttributeSet)
		{
			AttributeSet->OnRemoveTriangle(TriangleID);
		}
		TriangleRefCounts[TriangleID] = -1;
		FreeTriangles.push_back(TriangleID);
		--TriangleCountValue;
		const FIndex3i Tri = Triangles[TriangleID];
		for (int i = 0; i < 3; ++i)
		{
			--VertexRefCounts[Tri[i]];
		}
	}
	// No edge is left, so all vertex lists are emptied at once. Skipping this would leave list
	// heads naming freed edges.
	std::fill(VertexFirstEdge.begin(), VertexFirstEdge.end(), InvalidID);
	std::fill(VertexEdgeCounts.begin(), VertexEdgeCounts.end(), 0);
}

EMeshResult FDynamicMesh3::ReverseTriOrientation(int TriangleID)
{
	if (!IsTriangle(TriangleID))
	{
		return EMeshResult::Failed_NotATriangle;
	}
	// (a, b, c) -> (b, a, c): edges ab, bc, ca become ba, ac, cb.
	FIndex3i& Tri = Triangles[TriangleID];
	FIndex3i& TriEdges = TriangleEdges[TriangleID];
	std::swap(Tri.A, Tri.B);
	// Slot i of TriangleEdges must stay the edge from corner i to corner i + 1. Slot 0 joins the
	// same two vertices either way, so only the other two trade places.
	std::swap(TriEdges.B, TriEdges.C);
	if (AttributeSet)
	{
		// The overlays keep their own element ids per corner, so these must be swapped like the
		// vertices or each value would move to the wrong corner. A negative first element marks a
		// triangle without elements there, which is left alone.
		const auto SwapFirstTwo = [TriangleID](auto* Overlay) {
			FIndex3i Elements = Overlay->GetTriangle(TriangleID);
			if (Elements.A >= 0)
			{
				std::swap(Elements.A, Elements.B);
				Overlay->SetTriangle(TriangleID, Elements);
			}
		};
		SwapFirstTwo(AttributeSet->PrimaryNormals());
		SwapFirstTwo(AttributeSet->PrimaryUV());
	}
	return EMeshResult::Ok;
}

// Replaces OutEdges; the order is that of the linked list, newest link first, not by id.
void FDynamicMesh3::GetVtxEdges(int VertexID, std::vector<int>& OutEdges) const
{
	OutEdges.clear();
	GEOMETRY_CHECK(IsVertex(VertexID));
	for (int EdgeID = VertexFirstEdge[VertexID]; EdgeID != InvalidID;)
	{
		OutEdges.push_back(EdgeID);
		EdgeID = Edges[EdgeID].Vert.A == VertexID ? EdgeNext[EdgeID].A : EdgeNext[EdgeID].B;
	}
}

void FDynamicMesh3::GetVtxTriangles(int VertexID, std::vector<int>& OutTriangles) const
{
	OutTriangles.clear();
	GEOMETRY_CHECK(IsVertex(VertexID));
	// Each triangle at the vertex lies on two of its edges; collect and drop the repeats.
	for (int EdgeID = VertexFirstEdge[VertexID]; EdgeID != InvalidID;)
	{
		const FEdge& Edge = Edges[EdgeID];
		for (int Side = 0; Side < 2; ++Side)
		{
			if (Edge.Tri[Side] != InvalidID)
			{
				OutTriangles.push_back(Edge.Tri[Side]);
			}
		}
		EdgeID = Edge.Vert.A == VertexID ? EdgeNext[EdgeID].A : EdgeNext[EdgeID].B;
	}
	// Sorting brings the repeats together for unique, and also makes the result rise by triangle
	// id whatever the order of the edge list.
	std::sort(OutTriangles.begin(), OutTriangles.end());
	OutTriangles.erase(std::unique(OutTriangles.begin(), OutTriangles.end()), OutTriangles.end());
}

// A vertex is on the boundary when one of its edges has a single triangle. An isolated vertex has
// no edges and gives false.
bool FDynamicMesh3::IsBoundaryVertex(int VertexID) const
{
	GEOMETRY_CHECK(IsVertex(VertexID));
	for (int EdgeID = VertexFirstEdge[VertexID]; EdgeID != InvalidID;)
	{
		const FEdge& Edge = Edges[EdgeID];
		if (Edge.Tri.B == InvalidID)
		{
			return true;
		}
		EdgeID = Edge.Vert.A == VertexID ? EdgeNext[EdgeID].A : EdgeNext[EdgeID].B;
	}
	return false;
}

// True when no live edge has a free side, so a mesh without triangles also counts as closed.
bool FDynamicMesh3::IsClosed() const
{
	for (int EdgeID : EdgeIndicesItr())
	{
		if (Edges[EdgeID].Tri.B == InvalidID)
		{
			return false;
		}
	}
	return true;
}

FVector3d FDynamicMesh3::GetTriNormal(int TriangleID) const
{
	const FIndex3i Tri = GetTriangle(TriangleID);
	const FVector3d A = Positions[Tri.A], B = Positions[Tri.B], C = Positions[Tri.C];
	// The direction follows the corner order: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1), and
	// ReverseTriOrientation flips it.
	return (B - A).Cross(C - A).Normalized();
}

double FDynamicMesh3::GetTriArea(int TriangleID) const
{
	const FIndex3i Tri = GetTriangle(TriangleID);
	const FVector3d A = Positions[Tri.A], B = Positions[Tri.B], C = Positions[Tri.C];
	// The cross product's length is the area of the parallelogram, hence the half: legs of 1 along
	// X and Y give 0.5.
	return 0.5 * (B - A).Cross(C - A).Length();
}

FVector3d FDynamicMesh3::GetTriCentroid(int TriangleID) const
{
	const FIndex3i Tri = GetTriangle(TriangleID);
	return (Positions[Tri.A] + Positions[Tri.B] + Positions[Tri.C]) * (1.0 / 3.0);
}

void FDynamicMesh3::EnableVertexNormals(const FVector3f& InitialNormal)
{
	if (!bHasVertexNormals)
	{
		// Sized by Positions, freed slots included, so that vertex ids index the channel directly.
		// If the channel is already on, its values stay and the argument is ignored.
		VertexNormals.assign(Positions.size(), InitialNormal);
		bHasVertexNormals = true;
	}
}

void FDynamicMesh3::EnableVertexColors(const FVector3f& InitialColor)
{
	if (!bHasVertexColors)
	{
		VertexColors.assign(Positions.size(), InitialColor);
		bHasVertexColors = true;
	}
}

void FDynamicMesh3::EnableVertexUVs(const FVector2f& InitialUV)
{
	if (!bHasVertexUVs)
	{
		VertexUVs.assign(Positions.size(), InitialUV);
		bHasVertexUVs = true;
	}
}

void FDynamicMesh3::DiscardVertexNormals()
{
	VertexNormals.clear();
	bHasVertexNormals = false;
}

void FDynamicMesh3::DiscardVertexColors()
{
	VertexColors.clear();
	bHasVertexColors = false;
}

void FDynamicMesh3::DiscardVertexUVs()
{
	VertexUVs.clear();
	bHasVertexUVs = false;
}

FVector3f FDynamicMesh3::GetVertexNormal(int VertexID) const
{
	GEOMETRY_CHECK(IsVertex(VertexID));
	return bHasVertexNormals ? VertexNormals[VertexID] : DefaultNormal();
}

FVector3f FDynamicMesh3::GetVertexColor(int VertexID) const
{
	GEOMETRY_CHECK(IsVertex(VertexID));
	return bHasVertexColors ? VertexColors[VertexID] : DefaultColor();
}

FVector2f FDynamicMesh3::GetVertexUV(int VertexID) const
{
	GEOMETRY_CHECK(IsVertex(VertexID));
	return bHasVertexUVs ? VertexUVs[VertexID] : DefaultUV();
}

void FDynamicMesh3::SetVertexNormal(int VertexID, const FVector3f& Normal)
{
	GEOMETRY_CHECK(IsVertex(VertexID));
	if (bHasVertexNormals)
		VertexNormals[VertexID] = Normal;
}

void FDynamicMesh3::SetVertexColor(int VertexID, const FVector3f& Color)
{
	GEOMETRY_CHECK(IsVertex(VertexID));
	if (bHasVertexColors)
		VertexColors[VertexID] = Color;
}

void FDynamicMesh3::SetVertexUV(int VertexID, const FVector2f& UV)
{
	GEOMETRY_CHECK(IsVertex(VertexID));
	if (bHasVertexUVs)
		VertexUVs[VertexID] = UV;
}

void FDynamicMesh3::EnableTriangleGroups(int InitialGroup)
{
	if (!bHasTriangleGroups)
	{
		// Covers freed triangle slots too, because AppendTriangle writes into TriangleGroups by id
		// when it reuses one.
		TriangleGroups.assign(Triangles.size(), InitialGroup);
		bHasTriangleGroups = true;
		// The maximum never starts below 0: an initial group of -1 gives 0, one of 7 gives 7.
		MaxGroupIDValue = std::max(0, InitialGroup);
	}
}

void FDynamicMesh3::DiscardTriangleGroups()
{
	TriangleGroups.clear();
	bHasTriangleGroups = false;
	MaxGroupIDValue = 0;
}

int FDynamicMesh3::GetTriangleGroup(int TriangleID) const
{
	GEOMETRY_CHECK(IsTriangle(TriangleID));
	return bHasTriangleGroups ? TriangleGroups[TriangleID] : 0;
}

void FDynamicMesh3::SetTriangleGroup(int TriangleID, int GroupID)
{
	GEOMETRY_CHECK(IsTriangle(TriangleID));
	if (bHasTriangleGroups)
	{
		TriangleGroups[TriangleID] = GroupID;
		// Overwriting the triangle that held the highest group does not lower the maximum.
		MaxGroupIDValue = std::max(MaxGroupIDValue, GroupID);
	}
}

void FDynamicMesh3::EnableAttributes()
{
	if (!AttributeSet)
	{
		AttributeSet = std::make_unique<FDynamicMeshAttributeSet>();
	}
}

// Starts from an empty mesh with no freed ids, so vertices get ids 0, 1, 2 and so on, equal to
// their place in InPositions, and InTriangles can name them directly. Returns how many triangles
// were refused. Those take no id, so later ones shift: if input 1 is refused, input 2 becomes
// triangle 1.
int FDynamicMesh3::Rebuild(const std::vector<FVector3d>& InPositions, const std::vector<FIndex3i>& InTriangles)
{
	const bool bNormals = bHasVertexNormals, bColors = bHasVertexColors, bUVs = bHasVertexUVs, bGroups = bHasTriangleGroups;
	*this = FDynamicMesh3(bNormals, bColors, bUVs, bGroups);
	Positions.reserve(InPositions.size());
	for (const FVector3d& P : InPositions)
	{
		AppendVertex(P);
	}
	int Refused = 0;
	for (const FIndex3i& Tri : InTriangles)
	{
		if (AppendTriangle(Tri) < 0)
		{
			++Refused;
		}
	}
	return Refused;
}

// Recounts the connectivity from the triangles and compares it with the stored state, stopping at
// the first mismatch. Vertex channels, groups and the attribute set are not examined.
bool FDynamicMesh3::CheckValidity() const
{
	int Count = 0;
	for (int TriangleID : TriangleIndicesItr())
	{
		++Count;
		const FIndex3i Tri = Triangles[TriangleID];
		for (int i = 0; i < 3; ++i)
		{
			if (!IsVertex(Tri[i]))
			{
				return false;
			}
			const int EdgeID = TriangleEdges[TriangleID][i];
			// FindEdge walks a vertex's linked list, so this also proves that the edge can be
			// reached from there and that each slot holds the edge between its own corners.
			if (!IsEdge(EdgeID) || EdgeID != FindEdge(Tri[i], Tri[(i + 1) % 3]))
			{
				return false;
			}
			if (Edges[EdgeID].Tri.A != TriangleID && Edges[EdgeID].Tri.B != TriangleID)
			{
				return false;
			}
		}
	}
	if (Count != TriangleCountValue)
	{
		return false;
	}
	// Indexed by vertex id, so it spans freed slots as well. The loop above has already shown that
	// the corners of every live triangle are live vertices, which keeps the indexing in range.
	std::vector<int> Uses(Positions.size(), 0);
	for (int TriangleID : TriangleIndicesItr())
	{
		for (int i = 0; i < 3; ++i)
		{
			++Uses[Triangles[TriangleID][i]];
		}
	}
	Count = 0;
	for (int VertexID : VertexIndicesItr())
	{
		++Count;
		if (Uses[VertexID] != VertexRefCounts[VertexID])
		{
			return false;
		}
	}
	if (Count != VertexCountValue)
	{
		return false;
	}
	Count = 0;
	for (int EdgeID : EdgeIndicesItr())
	{
		++Count;
		const FEdge& Edge = Edges[EdgeID];
		// A live edge must have a live triangle in Tri.A; only Tri.B may be empty.
		if (!IsTriangle(Edge.Tri.A) || (Edge.Tri.B != InvalidID && !IsTriangle(Edge.Tri.B)))
		{
			return false;
		}
	}
	return Count == EdgeCountValue;
}

} // namespace Geometry
