// Scripts of real calls with hostile values, run within a time budget. The fuzzer's bytes choose
// the statements: meshes written as literals (attribute arrays of any length, corners naming no
// vertex, 1e30 coordinates), then calls to the reflected operations with huge counts, negative and
// past-the-end indices, NaN (the centre of mass of an empty mesh), empty arrays and the script's
// own variables, so results feed later calls. Element assignments and prints reach the script
// machine's own paths. A script that does not check is fine; a crash or a slow run is a finding.
// KORVIK_FUZZ_PRINT=1 prints each script.
#include "FuzzSupport.h"
#include "HostCommands.h"
#include "KorvikBPLibrary.h"
#include <map>
#include <sstream>

namespace
{
using KorvikFuzz::FByteReader;

// Which integers a parameter gets. Some operations are linear in a count, yet a huge one makes them
// (or the calls their results feed) outrun the budget; they get a narrower list unless
// KORVIK_FUZZ_KNOWN_SLOW=1.
enum class ECounts
{
	Any,
	// 0 to 8 only. CreateStrip builds a cap of a million segments, and its outline of two million
	// points makes the calls it feeds (an extrusion along it) outrun the budget.
	Sane,
	// Small, or past the size limit and so refused at once: no hundred, no million. A hundred or a
	// million points on as many rings is an accepted disk of thousands or millions of vertices, and
	// a million rings along a border of three points an accepted wall of three million, which the
	// calls they feed (a boolean's self-intersection test on a copy flattened by a hostile transform,
	// an extrusion along the disk's rim, a hole fill or a boolean of the wall) cannot take within the
	// budget. GenerateDisk and the extrusions refuse counts past the limit at once, so those stay in.
	SmallOrRefused,
	// Small, negative and the most negative counts, none past a hundred: BlendMeshColors runs every
	// iteration it is asked for when the colours never settle (an extrapolating Alpha keeps them
	// moving by a bit), so a hundred million iterations on one vertex outrun the budget.
	Small,
};

ECounts CountsFor(const UFunction* Function, const FProperty* Param)
{
	if (KorvikFuzz::KnownSlowAllowed() || Param->Kind != EPropertyKind::Int)
	{
		return ECounts::Any;
	}
	const std::string Name = Function->GetName().ToUtf8();
	if (Name == "CreateStrip")
	{
		return ECounts::Sane;
	}
	if (Name == "GenerateDisk" || Name == "ExtrudeMeshDataInflated" || Name == "ExtrudeMeshDataAlongSpline")
	{
		return ECounts::SmallOrRefused;
	}
	return Name == "BlendMeshColors" ? ECounts::Small : ECounts::Any;
}

bool Callable(const UFunction* Function)
{
	for (const FProperty* Param : Function->ChildProperties)
	{
		if (Param->Kind == EPropertyKind::Delegate)
		{
			return false;
		}
	}
	return true;
}

// Every operation of the library and the game module.
const std::vector<UFunction*>& Operations()
{
	static const std::vector<UFunction*> Functions = KorvikFuzz::LibraryOperations(Callable);
	return Functions;
}

class FScriptMaker
{
public:
	explicit FScriptMaker(FByteReader& InBytes) : In(InBytes) {}

	std::string Make()
	{
		// NaN and infinite values have no literal: they come from measures of an empty mesh.
		Line("nanv = GetCenterOfMass(MeshData())");
		Known["FVector"].push_back("nanv");
		const int Meshes = 1 + static_cast<int>(In.Pick(3));
		for (int Index = 0; Index < Meshes; ++Index)
		{
			const std::string Name = "m" + std::to_string(Index);
			Line(Name + " = " + MeshValue());
			Known["FMeshData"].push_back(Name);
		}
		Line("MapSurface(m0, edges)");
		Known["TMap<FTriEdge, FTriEdge>"].push_back("edges");
		Line("WeightedTriMap(m0, weights, true, 1, (0, 0, 0))");
		Known["TMap<int32, int32>"].push_back("weights");
		const int Statements = 1 + static_cast<int>(In.Pick(8));
		for (int Index = 0; Index < Statements && !In.Empty(); ++Index)
		{
			Statement();
		}
		return Script;
	}

private:
	FByteReader& In;
	std::string Script;
	std::map<std::string, std::vector<std::string>> Known; // type -> variables of that type
	int NextVariable = 0;
	ECounts Counts = ECounts::Any;
	bool bInsideLiteral = false;

	// Parts of a tuple, array or record literal.
	struct FInsideLiteral
	{
		FScriptMaker& Maker;
		bool bWas;
		explicit FInsideLiteral(FScriptMaker& InMaker) : Maker(InMaker), bWas(InMaker.bInsideLiteral) { Maker.bInsideLiteral = true; }
		~FInsideLiteral() { Maker.bInsideLiteral = bWas; }
	};

	void Line(const std::string& Text) { Script += Text + "\n"; }

	template <size_t N>
	std::string OneOf(const char* const (&Options)[N])
	{
		return Options[In.Pick(N)];
	}

	std::string Int()
	{
		static const char* const Sane[] = {"0", "1", "2", "3", "8"};
		static const char* const Options[] = {
			"0", "1", "2", "3", "-1", "-7", "7", "8", "100", "1000000", "100000000", "2147483647", "-2147483648", "-2147483647"};
		// Without the hundred and the million: any two of these give a disk of at most 73 vertices or one
		// that is refused.
		static const char* const SmallOrRefused[] = {"0", "1", "2", "3", "-1", "-7", "7", "8", "100000000", "2147483647", "-2147483648", "-2147483647"};
		static const char* const Small[] = {"0", "1", "2", "3", "-1", "-7", "7", "8", "100", "-2147483648", "-2147483647"};
		switch (Counts)
		{
		case ECounts::Sane:
			return OneOf(Sane);
		case ECounts::SmallOrRefused:
			return OneOf(SmallOrRefused);
		case ECounts::Small:
			return OneOf(Small);
		default:
			return OneOf(Options);
		}
	}
	// An element index: mostly one that exists, so the script goes on; sometimes one that does not.
	std::string Index()
	{
		static const char* const Options[] = {"0", "1", "2", "3"};
		return In.Pick(4) < 3 ? OneOf(Options) : Int();
	}
	std::string Float()
	{
		static const char* const Options[] = {"0", "0.5", "1", "10", "-1", "1000", "1e-30", "1e30", "-1e30", "3.4e38", "0.001", "nanv.X"};
		// Literals hold only literals: the NaN variable stands only for a whole argument.
		const std::string Chosen = OneOf(Options);
		return bInsideLiteral && Chosen == "nanv.X" ? "-1e30" : Chosen;
	}
	std::string Tuple(int Count)
	{
		FInsideLiteral Inside(*this);
		std::string Text = "(";
		for (int Index = 0; Index < Count; ++Index)
		{
			Text += (Index ? ", " : "") + Float();
		}
		return Text + ")";
	}
	std::string Vector()
	{
		if (!bInsideLiteral && In.Pick(8) == 0)
		{
			return "nanv";
		}
		return Tuple(3);
	}
	// Small integer coordinates mostly, so triangles are real; now and then a hostile one.
	std::string Coordinate()
	{
		static const char* const Options[] = {"0", "1", "2", "-1", "5", "10", "0.5", "1e30", "-1e30", "3.4e38"};
		const uint32_t Pick = In.Pick(16);
		return Pick < 12 ? Options[Pick % 6] : Options[Pick - 6];
	}

	std::string MeshValue()
	{
		switch (In.Pick(4))
		{
		case 0:
			if (!bInsideLiteral)
			{
				return "GeneratePlaneFromBounds(Center=" + Vector() + ", Extent=" + Vector() + ")";
			}
			break;
		case 1:
			return "MeshData()";
		default:
			break;
		}
		FInsideLiteral Inside(*this);
		const int Verts = static_cast<int>(In.Pick(12));
		std::string Text = "MeshData(Verts=[";
		for (int Index = 0; Index < Verts; ++Index)
		{
			Text += (Index ? ", (" : "(") + Coordinate() + ", " + Coordinate() + ", " + Coordinate() + ")";
		}
		Text += "], Tris=[";
		const int Corners = static_cast<int>(In.Pick(25));
		for (int Index = 0; Index < Corners; ++Index)
		{
			// Mostly corners that name a vertex; some past the end, negative or repeated.
			const uint32_t Kind = In.Pick(10);
			const int Corner = Kind < 7 ? static_cast<int>(In.Pick(static_cast<uint32_t>(Verts > 0 ? Verts : 1)))
				: Kind == 7				? Verts + static_cast<int>(In.Pick(3))
				: Kind == 8				? -1
										: 0;
			Text += (Index ? ", " : "") + std::to_string(Corner);
		}
		Text += "]";
		// Attribute arrays as long as Verts, or shorter, or longer.
		const char* const Fields[] = {"Normals", "UVs", "Colors"};
		const int Sizes[] = {3, 2, 4};
		for (int Field = 0; Field < 3; ++Field)
		{
			const uint32_t Kind = In.Pick(4);
			if (Kind == 0)
			{
				continue;
			}
			const int Count = Kind == 1 ? Verts : Kind == 2 ? Verts / 2 : Verts + 1;
			Text += std::string(", ") + Fields[Field] + "=[";
			for (int Index = 0; Index < Count; ++Index)
			{
				Text += (Index ? ", " : "") + Tuple(Sizes[Field]);
			}
			Text += "]";
		}
		return Text + ")";
	}

	std::string Variable(const std::string& Type)
	{
		auto Found = Known.find(Type);
		if (Found == Known.end() || Found->second.empty())
		{
			return std::string();
		}
		return Found->second[In.Pick(static_cast<uint32_t>(Found->second.size()))];
	}

	std::string Fresh(const std::string& Type)
	{
		const std::string Name = "v" + std::to_string(NextVariable++);
		Known[Type].push_back(Name);
		return Name;
	}

	// A value of the parameter's type: a variable of that type, or a literal; empty when the type
	// has no literal and no variable.
	std::string Value(const FProperty* Property, int Depth)
	{
		const std::string Type = Property->CppType.ToUtf8();
		if (!bInsideLiteral && In.Pick(3) == 0)
		{
			// A variable may hold any count (GetMissingTriIndex hands back a million): a narrowed count
			// comes from its list only.
			const std::string Existing = Counts == ECounts::Any ? Variable(Type) : std::string();
			if (!Existing.empty())
			{
				return Existing;
			}
		}
		switch (Property->Kind)
		{
		case EPropertyKind::Int:
			return Int();
		case EPropertyKind::Float:
			return Float();
		case EPropertyKind::Bool:
			return In.Bool() ? "true" : "false";
		case EPropertyKind::Byte:
		{
			static const char* const Options[] = {"0", "1", "255"};
			return OneOf(Options);
		}
		case EPropertyKind::Enum:
		{
			const UEnum* Enum = Property->Enum;
			return Enum->GetNameByIndex(static_cast<int32>(In.Pick(static_cast<uint32_t>(Enum->NumEnums())))).ToString().ToUtf8();
		}
		case EPropertyKind::Name:
		{
			static const char* const Options[] = {"\"Fuzz\"", "\"fuzz_1\"", "\"\"", "\"None\""};
			return OneOf(Options);
		}
		case EPropertyKind::Str:
		{
			const std::string Name = Property->GetName().ToLower().ToUtf8();
			if (Name.find("dir") != std::string::npos || Name.find("path") != std::string::npos || Name.find("folder") != std::string::npos)
			{
				return "OutDir";
			}
			static const char* const Files[] = {"\"fuzz.obj\"", "\"fuzz.txt\"", "\"\"", "\"odd name %s.obj\""};
			static const char* const Texts[] = {"\"text\"", "\"\"", "\"AAAA\"", "\"v 1 2 3\\nf 1 2 9\\n\""};
			return Name.find("file") != std::string::npos ? OneOf(Files) : OneOf(Texts);
		}
		case EPropertyKind::Struct:
			return StructValue(Property, Type, Depth);
		case EPropertyKind::Array:
		{
			if (!bInsideLiteral && Type == "TArray<FVector>" && In.Pick(3) == 0)
			{
				return Variable("FMeshData") + ".Verts";
			}
			if (!bInsideLiteral && Type == "TArray<int32>" && In.Pick(3) == 0)
			{
				return Variable("FMeshData") + ".Tris";
			}
			FInsideLiteral Inside(*this);
			const int Count = Depth > 1 ? 0 : static_cast<int>(In.Pick(7));
			std::string Text = "[";
			for (int Index = 0; Index < Count; ++Index)
			{
				const std::string Element = Value(Property->Inner, Depth + 1);
				if (Element.empty())
				{
					return std::string();
				}
				Text += (Index ? ", " : "") + Element;
			}
			return Text + "]";
		}
		case EPropertyKind::Map:
			return bInsideLiteral ? std::string() : Variable(Type);
		case EPropertyKind::Object:
			return bInsideLiteral ? "null" : ObjectValue(Property);
		default:
			return std::string();
		}
	}

	std::string StructValue(const FProperty* Property, const std::string& Type, int Depth)
	{
		const bool bWasInside = bInsideLiteral;
		if (Type == "FVector")
		{
			return Vector();
		}
		if (Type == "FVector2D")
		{
			return Tuple(2);
		}
		if (Type == "FRotator")
		{
			return Tuple(3);
		}
		if (Type == "FLinearColor")
		{
			return Tuple(4);
		}
		FInsideLiteral Inside(*this);
		if (Type == "FTransform")
		{
			return "Transform(Location=" + Vector() + ", Rotation=" + Tuple(3) + ", Scale=" + Vector() + ")";
		}
		if (Type == "FBox")
		{
			return "Box(" + Vector() + ", " + Vector() + ")";
		}
		if (Type == "FMeshData")
		{
			const std::string Existing = bWasInside ? std::string() : Variable(Type);
			return Existing.empty() || In.Pick(4) == 0 ? MeshValue() : Existing;
		}
		// Any other record by name, with the fields that have values.
		if (!Property->Struct || Depth > 1)
		{
			return std::string();
		}
		std::string Text = Type.substr(Type[0] == 'F' ? 1 : 0) + "(";
		bool bFirst = true;
		for (const FProperty* Field : Property->Struct->ChildProperties)
		{
			if (In.Pick(4) == 0)
			{
				continue;
			}
			const std::string FieldValue = Value(Field, Depth + 1);
			if (!FieldValue.empty())
			{
				Text += (bFirst ? "" : ", ") + Field->GetName().ToUtf8() + "=" + FieldValue;
				bFirst = false;
			}
		}
		return Text + ")";
	}

	// An object made by a host function that takes nothing, once per script, or null.
	std::string ObjectValue(const FProperty* Property)
	{
		const std::string Type = Property->CppType.ToUtf8();
		UClass* Wanted = Property->PropertyClass;
		if (!Wanted || In.Pick(4) == 0)
		{
			return "null";
		}
		const std::string Existing = Variable(Type);
		if (!Existing.empty())
		{
			return Existing;
		}
		for (UClass* Owner : GetAllClasses())
		{
			for (UFunction* Maker : Owner->Functions)
			{
				const FProperty* Return = Maker->GetReturnProperty();
				if (Maker->NumParms == 1 && Return && Return->Kind == EPropertyKind::Object && Return->PropertyClass &&
					Return->PropertyClass->IsChildOf(Wanted))
				{
					const std::string Name = Fresh(Type);
					Line(Name + " = " + Maker->GetName().ToUtf8() + "()");
					return Name;
				}
			}
		}
		if (Type == "UTextureRenderTarget2D*")
		{
			const std::string Name = Fresh(Type);
			static const char* const Sizes[] = {"0", "1", "3", "16", "-1"};
			Line(Name + " = NewRenderTarget(" + std::string(OneOf(Sizes)) + ", " + std::string(OneOf(Sizes)) + ")");
			return Name;
		}
		return "null";
	}

	void Statement()
	{
		const uint32_t Kind = In.Pick(8);
		if (Kind == 0)
		{
			Line("m0.Verts[" + Index() + "] = " + Vector());
			return;
		}
		if (Kind == 1)
		{
			Line("m0.Tris[" + Index() + "] = " + Int());
			return;
		}
		const std::vector<UFunction*>& Functions = Operations();
		UFunction* Function = In.PickFunction(Functions);
		std::string Args;
		int Written = 0;
		for (const FProperty* Param : Function->ChildProperties)
		{
			if (Param->HasAnyPropertyFlags(CPF_ReturnParm))
			{
				continue;
			}
			Counts = CountsFor(Function, Param);
			const std::string Type = Param->CppType.ToUtf8();
			std::string Arg;
			const bool bOutput = Param->HasAnyPropertyFlags(CPF_OutParm) && !Param->HasAnyPropertyFlags(CPF_ConstParm | CPF_ReferenceParm);
			if (bOutput)
			{
				// A result: a new variable, or one of this type that already exists.
				Arg = In.Pick(3) == 0 ? Variable(Type) : std::string();
				if (Arg.empty())
				{
					Arg = Fresh(Type);
				}
			}
			else
			{
				Arg = Value(Param, 0);
			}
			Counts = ECounts::Any;
			if (Arg.empty())
			{
				// No value of this type: leave it to its default, naming the rest.
				continue;
			}
			Args += (Written ? ", " : "") + Param->GetName().ToUtf8() + "=" + Arg;
			++Written;
		}
		const std::string Call = Function->GetName().ToUtf8() + "(" + Args + ")";
		const FProperty* Return = Function->GetReturnProperty();
		if (Return && In.Bool())
		{
			const std::string Name = Fresh(Return->CppType.ToUtf8());
			Line(Name + " = " + Call);
			if (In.Pick(3) == 0)
			{
				Line("print " + Name);
			}
		}
		else
		{
			Line(Call);
		}
	}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	KorvikFuzz::Start();
	FByteReader Bytes(Data, Size);
	const std::string Script = FScriptMaker(Bytes).Make();
	static const bool bPrint = std::getenv("KORVIK_FUZZ_PRINT") != nullptr;
	std::ostringstream Out, Err;
	KorvikHost::FRunOptions Options;
	Options.OutDir = KorvikFuzz::Folder().Dir().ToUtf8();
	Options.bHasSeed = true;
	Options.Seed = 1;
	if (bPrint)
	{
		std::fprintf(stderr, "%s---\n", Script.c_str());
	}
	KorvikFuzz::FBudget Budget(5.0);
	Budget.Stage(Script.size() < 200 ? Script : Script.substr(Script.size() - 200));
	KorvikHost::RunScriptText(Script, "fuzz.kvs", Options, Out, Err);
	if (bPrint)
	{
		std::fprintf(stderr, "%s%s===\n", Out.str().substr(0, 2000).c_str(), Err.str().c_str());
	}
	return 0;
}
