// OBJ reading and writing and mesh packing, each measured against a peer on the same input in the
// same run: tinyobjloader for reading, one fwrite of the same bytes for writing (the physical limit),
// and a plain memcpy of the arrays for packing and unpacking.
#include "EngineLoop.h"
#include "KorvikBPLibrary.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>
#ifdef KORVIK_HAVE_TINYOBJLOADER
#include <tiny_obj_loader.h>
#endif

namespace
{
using Lib = UKorvikBPLibrary;
using FClock = std::chrono::steady_clock;

// Elapsed time since Start, in seconds. The clock is steady, so a change of the system time during
// a run cannot make a span negative.
double Seconds(FClock::time_point Start) { return std::chrono::duration<double>(FClock::now() - Start).count(); }

// Both fixture builders call this before they make their first mesh. The work hangs on a local
// static, so the engine is initialised on the first call and later calls return at once.
void StartEngine()
{
	static bool bStarted = [] {
		FEngineLoop::Init();
		return true;
	}();
	(void)bStarted;
}

// A grid of about 2 x Side^2 triangles with normals and texture coordinates, gently curved so the
// coordinates are not all short decimals.
FMeshData MakeGrid(int32 Side)
{
	// Side must be at least 2, because U and V divide by Side - 1. Vertices are added row by row,
	// so the one at (X, Y) has index Y * Side + X, which the triangle loop below relies on.
	FMeshData Mesh;
	Mesh.Verts.Reserve(Side * Side);
	Mesh.Normals.Reserve(Side * Side);
	Mesh.UVs.Reserve(Side * Side);
	for (int32 Y = 0; Y < Side; ++Y)
	{
		for (int32 X = 0; X < Side; ++X)
		{
			const float U = static_cast<float>(X) / static_cast<float>(Side - 1);
			const float V = static_cast<float>(Y) / static_cast<float>(Side - 1);
			Mesh.Verts.Add(FVector(U * 100.f, V * 100.f, FMath::Sin(U * 7.f) * FMath::Cos(V * 5.f) * 3.f));
			Mesh.Normals.Add(FVector(FMath::Sin(U), FMath::Cos(V), 1.f).GetSafeNormal());
			Mesh.UVs.Add(FVector2D(U, V));
		}
	}
	// Six indices per cell. For 100000 triangles SideFor gives 224, so there are 223 x 223 cells
	// and 99458 triangles, slightly under the request.
	Mesh.Tris.Reserve((Side - 1) * (Side - 1) * 6);
	for (int32 Y = 0; Y + 1 < Side; ++Y)
	{
		for (int32 X = 0; X + 1 < Side; ++X)
		{
			// With Side 4, the cell at X 1, Y 2 has A = 9 and yields (9, 10, 14) and (9, 14, 13).
			// QuadObjBytes rebuilds the squares from exactly this order, so the two must change
			// together.
			const int32 A = Y * Side + X;
			Mesh.Tris.Add(A);
			Mesh.Tris.Add(A + 1);
			Mesh.Tris.Add(A + Side + 1);
			Mesh.Tris.Add(A);
			Mesh.Tris.Add(A + Side + 1);
			Mesh.Tris.Add(A + Side);
		}
	}
	return Mesh;
}

// Side of the grid for about Triangles triangles.
int32 SideFor(int64 Triangles) { return static_cast<int32>(std::sqrt(static_cast<double>(Triangles) / 2.0)) + 1; }

// One grid in the forms the load and save benchmarks need: the mesh itself, the bytes a save must
// produce, and the face count and size of the quad file on disk.
struct FObjFixture
{
	FMeshData Mesh;
	std::filesystem::path Folder;
	// Folder as a string ending in a slash, the form handed to the library's load and save calls.
	FString Dir;
	std::vector<char> Bytes; // the mesh as our writer must write it, made by the C library's printf
	// Faces in quads.obj. A triangulated load must give six indices for each, an untriangulated
	// one four corners.
	int32 Quads = 0;
	size_t QuadBytes = 0;
};

// The terminating zero is left out, so Out holds nothing but file content.
void AppendPrinted(std::vector<char>& Out, const char* Text) { Out.insert(Out.end(), Text, Text + std::strlen(Text)); }

// "%f", trailing zeros removed down to one digit after the point, 0.0 for both zeros.
void AppendReferenceCoordinate(std::vector<char>& Out, float Value)
{
	// Negative zero also compares equal here; "%f" would keep its sign. A tiny negative value such
	// as -1e-9 is not caught and comes out as "-0.0".
	if (Value == 0.f)
	{
		AppendPrinted(Out, "0.0");
		return;
	}
	// The longest finite float needs 39 digits, a sign, a point and six decimals, 47 characters in
	// all, so the text is not cut.
	char Buffer[128];
	std::snprintf(Buffer, sizeof(Buffer), "%f", static_cast<double>(Value));
	size_t Length = std::strlen(Buffer);
	if (std::strchr(Buffer, '.'))
	{
		// "0.500000" shrinks to "0.5". "2.000000" stops at "2.0", because the character before the
		// last zero is then the point.
		while (Buffer[Length - 1] == '0' && Buffer[Length - 2] != '.')
		{
			--Length;
		}
	}
	Out.insert(Out.end(), Buffer, Buffer + Length);
}

// Values must point at Count floats in a row; the callers pass the address of a vector's first
// component. The values 1, 2.5 and 0 with prefix "v " give "v 1.0 2.5 0.0" and CRLF.
void AppendReferenceLine(std::vector<char>& Out, const char* Prefix, const float* Values, int32 Count)
{
	AppendPrinted(Out, Prefix);
	for (int32 Index = 0; Index < Count; ++Index)
	{
		AppendPrinted(Out, Index ? " " : "");
		AppendReferenceCoordinate(Out, Values[Index]);
	}
	AppendPrinted(Out, "\r\n");
}

// The writer's layout for a mesh with a normal and a texture coordinate per vertex.
std::vector<char> ReferenceObjBytes(const FMeshData& Mesh, const char* Group)
{
	std::vector<char> Out;
	AppendPrinted(Out, "g default\r\n");
	for (const FVector& V : Mesh.Verts)
	{
		AppendReferenceLine(Out, "v ", &V.X, 3);
	}
	for (const FVector2D& UV : Mesh.UVs)
	{
		AppendReferenceLine(Out, "vt ", &UV.X, 2);
	}
	for (const FVector& N : Mesh.Normals)
	{
		AppendReferenceLine(Out, "vn ", &N.X, 3);
	}
	AppendPrinted(Out, "g ");
	AppendPrinted(Out, Group);
	AppendPrinted(Out, "\r\n");
	char Buffer[96];
	for (int32 Tri = 0; Tri + 2 < Mesh.Tris.Num(); Tri += 3)
	{
		// OBJ indices start at 1. Position, texture coordinate and normal share one number because
		// each vertex has one of each: indices 0, 1, 5 become "f 1/1/1 2/2/2 6/6/6".
		const int32 A = Mesh.Tris[Tri] + 1, B = Mesh.Tris[Tri + 1] + 1, C = Mesh.Tris[Tri + 2] + 1;
		std::snprintf(Buffer, sizeof(Buffer), "f %d/%d/%d %d/%d/%d %d/%d/%d\r\n", A, A, A, B, B, B, C, C, C);
		AppendPrinted(Out, Buffer);
	}
	return Out;
}

// The grid's squares as quad faces, LF line ends.
std::vector<char> QuadObjBytes(const FMeshData& Mesh, int32& OutQuads)
{
	std::vector<char> Out;
	char Buffer[160];
	for (const FVector& V : Mesh.Verts)
	{
		std::snprintf(Buffer, sizeof(Buffer), "v %f %f %f\n", V.X, V.Y, V.Z);
		AppendPrinted(Out, Buffer);
	}
	for (const FVector2D& UV : Mesh.UVs)
	{
		std::snprintf(Buffer, sizeof(Buffer), "vt %f %f\n", UV.X, UV.Y);
		AppendPrinted(Out, Buffer);
	}
	for (const FVector& N : Mesh.Normals)
	{
		std::snprintf(Buffer, sizeof(Buffer), "vn %f %f %f\n", N.X, N.Y, N.Z);
		AppendPrinted(Out, Buffer);
	}
	OutQuads = 0;
	// Takes two triangles at a time. With Side 4 the first six indices are 0, 1, 5, 0, 5, 4, so
	// the face runs 1, 2, 6, 5 around the square; the fourth corner is the last index of the
	// second triangle.
	for (int32 Tri = 0; Tri + 5 < Mesh.Tris.Num(); Tri += 6)
	{
		// Each square's two triangles are (A, A+1, A+Side+1) and (A, A+Side+1, A+Side).
		const int32 A = Mesh.Tris[Tri] + 1, B = Mesh.Tris[Tri + 1] + 1, C = Mesh.Tris[Tri + 2] + 1, D = Mesh.Tris[Tri + 5] + 1;
		std::snprintf(Buffer, sizeof(Buffer), "f %d/%d/%d %d/%d/%d %d/%d/%d %d/%d/%d\n", A, A, A, B, B, B, C, C, C, D, D, D);
		AppendPrinted(Out, Buffer);
		++OutQuads;
	}
	return Out;
}

// One written OBJ file per size, made once and removed at exit.
FObjFixture& ObjFixture(int64 Triangles)
{
	// A std::map does not move its entries when others are added, so references returned earlier
	// stay valid.
	static std::map<int64, FObjFixture> Fixtures;
	// Declared after Fixtures and therefore destroyed before it, so the destructor can still walk
	// the map.
	static struct FCleanup
	{
		~FCleanup()
		{
			for (auto& [Size, Fixture] : Fixtures)
			{
				// With an error code, a failed removal does not throw out of the destructor, which
				// would end the process.
				std::error_code Error;
				std::filesystem::remove_all(Fixture.Folder, Error);
			}
		}
	} Cleanup;
	auto Found = Fixtures.find(Triangles);
	if (Found != Fixtures.end())
	{
		return Found->second;
	}
	StartEngine();
	FObjFixture& Fixture = Fixtures[Triangles];
	Fixture.Mesh = MakeGrid(SideFor(Triangles));
	Fixture.Folder = std::filesystem::temp_directory_path() / ("korvik-bench-files-" + std::to_string(Triangles));
	std::filesystem::create_directories(Fixture.Folder);
	Fixture.Dir = FString(Fixture.Folder.string() + "/");
	// The group name must equal the file name the save benchmark passes, or the byte comparison
	// there fails.
	Fixture.Bytes = ReferenceObjBytes(Fixture.Mesh, "saved");
	// The file both readers load: the same grid as quads, as modelling tools write it.
	const std::vector<char> Quads = QuadObjBytes(Fixture.Mesh, Fixture.Quads);
	// Binary mode keeps the LF line ends as they are on every platform.
	if (std::FILE* File = std::fopen((Fixture.Folder / "quads.obj").c_str(), "wb"))
	{
		std::fwrite(Quads.data(), 1, Quads.size(), File);
		std::fclose(File);
	}
	Fixture.QuadBytes = Quads.size();
	return Fixture;
}

// Ours and Peer are seconds summed over all iterations. Totals of 0.6 and 0.3 over 30 iterations
// give 20 ms, 10 ms and a ratio of 2. The ratio is 0 when no peer was timed, as in a build without
// tinyobjloader.
void ReportRatio(benchmark::State& State, double Ours, double Peer, int64 Items)
{
	const double Runs = static_cast<double>(State.iterations());
	State.counters["ours_ms"] = 1000.0 * Ours / Runs;
	State.counters["peer_ms"] = 1000.0 * Peer / Runs;
	State.counters["ratio"] = Peer > 0.0 ? Ours / Peer : 0.0;
	State.SetItemsProcessed(Items * State.iterations());
}

// Both readers load the same quad file within each iteration, and the checks run outside the timed
// spans.
void BM_LoadMeshDataFromObj_vs_TinyObjLoader(benchmark::State& State)
{
	FObjFixture& Fixture = ObjFixture(State.range(0));
	const std::string Path = (Fixture.Folder / "quads.obj").string();
	double Ours = 0.0, Peer = 0.0;
	for (auto _ : State)
	{
		FMeshData Loaded;
		auto Start = FClock::now();
		const bool bOk = Lib::LoadMeshDataFromObj(Fixture.Dir, FString("quads"), Loaded, false);
		const double OursNow = Seconds(Start);
		Ours += OursNow;
		benchmark::DoNotOptimize(bOk);
		// Each quad must arrive as two triangles, and the vertex count must match the grid, so a
		// reader that drops data cannot post a good time.
		if (Loaded.Tris.Num() != Fixture.Quads * 6 || Loaded.Verts.Num() != Fixture.Mesh.Verts.Num())
		{
			State.SkipWithError("the loaded mesh lost vertices or triangles");
			break;
		}
#ifdef KORVIK_HAVE_TINYOBJLOADER
		tinyobj::attrib_t Attrib;
		std::vector<tinyobj::shape_t> Shapes;
		std::vector<tinyobj::material_t> Materials;
		std::string Warning, Error;
		Start = FClock::now();
		// Without triangulation a quad keeps its four corners, hence the factor 4 in the check
		// below. The factor 3 is there because the vertices are a flat array of floats.
		const bool bPeer = tinyobj::LoadObj(&Attrib, &Shapes, &Materials, &Warning, &Error, Path.c_str(), nullptr, /*triangulate=*/false);
		Peer += Seconds(Start);
		benchmark::DoNotOptimize(bPeer);
		size_t PeerCorners = 0;
		for (const tinyobj::shape_t& Shape : Shapes)
		{
			PeerCorners += Shape.mesh.indices.size();
		}
		if (!bPeer || Attrib.vertices.size() != static_cast<size_t>(Loaded.Verts.Num()) * 3 || PeerCorners != static_cast<size_t>(Fixture.Quads) * 4)
		{
			State.SkipWithError("tinyobjloader and the reader disagree on the vertices or faces");
			break;
		}
#endif
		// Only our time is reported as the iteration time, as UseManualTime requires; the peer
		// shows up in the counters alone.
		State.SetIterationTime(OursNow);
	}
	ReportRatio(State, Ours, Peer, State.range(0));
	State.counters["file_MB"] = static_cast<double>(Fixture.QuadBytes) / 1e6;
}
BENCHMARK(BM_LoadMeshDataFromObj_vs_TinyObjLoader)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SaveMeshDataAsObj_vs_Fwrite(benchmark::State& State)
{
	FObjFixture& Fixture = ObjFixture(State.range(0));
	const std::string PeerPath = (Fixture.Folder / "peer.obj").string();
	double Ours = 0.0, Peer = 0.0;
	for (auto _ : State)
	{
		auto Start = FClock::now();
		Lib::SaveMeshDataAsObj(Fixture.Dir, FString("saved"), Fixture.Mesh, false);
		const double OursNow = Seconds(Start);
		Ours += OursNow;
		// The peer's span includes opening and closing the file, so the buffered data is handed to
		// the system within the measured time.
		Start = FClock::now();
		std::FILE* File = std::fopen(PeerPath.c_str(), "wb");
		if (File)
		{
			std::fwrite(Fixture.Bytes.data(), 1, Fixture.Bytes.size(), File);
			std::fclose(File);
		}
		Peer += Seconds(Start);
		State.SetIterationTime(OursNow);
	}
	// The file written must be the printf reference byte for byte.
	std::vector<char> Saved(Fixture.Bytes.size() + 1);
	size_t Read = 0;
	if (std::FILE* File = std::fopen((Fixture.Folder / "saved.obj").c_str(), "rb"))
	{
		// Saved has room for one byte more than the reference, so a file that is too long also
		// gives a different Read.
		Read = std::fread(Saved.data(), 1, Saved.size(), File);
		std::fclose(File);
	}
	// A file that could not be opened leaves Read at 0 and fails here too. The sizes are compared
	// first, so memcmp runs only on equal lengths.
	if (Read != Fixture.Bytes.size() || std::memcmp(Saved.data(), Fixture.Bytes.data(), Read) != 0)
	{
		State.SkipWithError("the saved file differs from the printf reference");
	}
	ReportRatio(State, Ours, Peer, State.range(0));
}
BENCHMARK(BM_SaveMeshDataAsObj_vs_Fwrite)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A mesh of Vertices vertices with every attribute and about as many triangles.
FMeshData& PackFixture(int32 Vertices)
{
	static std::map<int32, FMeshData> Meshes;
	auto Found = Meshes.find(Vertices);
	if (Found != Meshes.end())
	{
		return Found->second;
	}
	StartEngine();
	// Rounded down: 100000 vertices give a side of 316 and 99856 grid vertices, and the loop below
	// adds the other 144. No triangle uses those.
	const int32 Side = static_cast<int32>(std::sqrt(static_cast<double>(Vertices)));
	FMeshData& Mesh = Meshes[Vertices];
	Mesh = MakeGrid(Side);
	while (Mesh.Verts.Num() < Vertices)
	{
		Mesh.Verts.Add(FVector(1, 2, 3));
		Mesh.Normals.Add(FVector(0, 0, 1));
		Mesh.UVs.Add(FVector2D(0.5f, 0.5f));
	}
	// Done after the padding so that there is one colour per vertex, added ones included.
	Mesh.Colors.Init(FLinearColor(0.25f, 0.5f, 0.75f, 1.f), Mesh.Verts.Num());
	return Mesh;
}

template <typename T>
size_t BytesOf(const TArray<T>& Array)
{
	return static_cast<size_t>(Array.Num()) * sizeof(T);
}

// This sizes the buffer in CopyArraysOut, so it must count every array copied there; one missing
// here would make the copy run past the end.
size_t MeshBytes(const FMeshData& Mesh) { return BytesOf(Mesh.Verts) + BytesOf(Mesh.Tris) + BytesOf(Mesh.Normals) + BytesOf(Mesh.UVs) + BytesOf(Mesh.Colors); }

// The peer: every array copied into one fresh buffer.
std::vector<uint8> CopyArraysOut(const FMeshData& Mesh)
{
	// The vector zeroes its memory before the copies, so the peer's time includes the allocation
	// and that fill.
	std::vector<uint8> Buffer(MeshBytes(Mesh));
	uint8* Write = Buffer.data();
	auto Put = [&](const auto& Array) {
		std::memcpy(Write, Array.GetData(), BytesOf(Array));
		Write += BytesOf(Array);
	};
	Put(Mesh.Verts);
	Put(Mesh.Tris);
	Put(Mesh.Normals);
	Put(Mesh.UVs);
	Put(Mesh.Colors);
	return Buffer;
}

// The peer back: fresh arrays of the known sizes filled from the buffer.
FMeshData CopyArraysIn(const std::vector<uint8>& Buffer, const FMeshData& Shape)
{
	// The buffer stores no lengths. Shape supplies them, and the arrays must be taken in the order
	// CopyArraysOut put them.
	FMeshData Mesh;
	const uint8* Read = Buffer.data();
	auto Take = [&](auto& Array, int32 Num) {
		// The size must be set first, because BytesOf reads it for the copy and for the step
		// forward.
		Array.SetNumUninitialized(Num);
		std::memcpy(Array.GetData(), Read, BytesOf(Array));
		Read += BytesOf(Array);
	};
	Take(Mesh.Verts, Shape.Verts.Num());
	Take(Mesh.Tris, Shape.Tris.Num());
	Take(Mesh.Normals, Shape.Normals.Num());
	Take(Mesh.UVs, Shape.UVs.Num());
	Take(Mesh.Colors, Shape.Colors.Num());
	return Mesh;
}

// Both results live until the end of the iteration, so freeing them falls outside either span.
void BM_PackMeshDataIntoBytes_vs_Memcpy(benchmark::State& State)
{
	FMeshData& Mesh = PackFixture(static_cast<int32>(State.range(0)));
	double Ours = 0.0, Peer = 0.0;
	for (auto _ : State)
	{
		auto Start = FClock::now();
		TArray<uint8> Bytes = Lib::PackMeshDataIntoBytes(Mesh);
		const double OursNow = Seconds(Start);
		Ours += OursNow;
		benchmark::DoNotOptimize(Bytes.GetData());
		Start = FClock::now();
		std::vector<uint8> Copy = CopyArraysOut(Mesh);
		Peer += Seconds(Start);
		benchmark::DoNotOptimize(Copy.data());
		State.SetIterationTime(OursNow);
	}
	ReportRatio(State, Ours, Peer, State.range(0));
	State.counters["MB"] = static_cast<double>(MeshBytes(Mesh)) / 1e6;
}
BENCHMARK(BM_PackMeshDataIntoBytes_vs_Memcpy)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_UnpackMeshDataFromBytes_vs_Memcpy(benchmark::State& State)
{
	FMeshData& Mesh = PackFixture(static_cast<int32>(State.range(0)));
	// Both inputs are made once before the loop, so the spans cover only the way back into arrays.
	TArray<uint8> Bytes = Lib::PackMeshDataIntoBytes(Mesh);
	const std::vector<uint8> Buffer = CopyArraysOut(Mesh);
	double Ours = 0.0, Peer = 0.0;
	for (auto _ : State)
	{
		auto Start = FClock::now();
		FMeshData Back = Lib::UnpackMeshDataFromBytes(Bytes);
		const double OursNow = Seconds(Start);
		Ours += OursNow;
		if (Back.Verts.Num() != Mesh.Verts.Num())
		{
			State.SkipWithError("unpacking lost vertices");
			break;
		}
		Start = FClock::now();
		FMeshData Copy = CopyArraysIn(Buffer, Mesh);
		Peer += Seconds(Start);
		benchmark::DoNotOptimize(Copy.Verts.GetData());
		State.SetIterationTime(OursNow);
	}
	ReportRatio(State, Ours, Peer, State.range(0));
}
BENCHMARK(BM_UnpackMeshDataFromBytes_vs_Memcpy)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

// Stands outside the unnamed namespace because it defines main, which must be global.
BENCHMARK_MAIN();
