// Reads korvik scripts into syntax trees. The language is line based, so each line is tokenised and
// parsed on its own and every error names the line and column where reading stopped.
#include "ScriptSyntax.h"
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cerrno>

namespace KorvikScript
{
std::string FDiagnostic::ToString() const { return File + ":" + std::to_string(Pos.Line) + ":" + std::to_string(Pos.Col) + ": " + Message; }

namespace
{
// Tokenise puts an End token last, so the parsing methods can look at the current token without
// testing for the end of the vector first.
enum class ETokenKind
{
	Identifier,
	Number,
	String,
	Punct, // ( ) [ ] , = . :: -
	End
};

// Text holds the spelling of a name, number or mark, but for a string the decoded contents without
// quotes; for End it is empty.
struct FToken
{
	ETokenKind Kind = ETokenKind::End;
	std::string Text;
	FSourcePos Pos;
	bool bFloat = false; // a number with a point or an exponent
};

// Puts a token into words for "found ..." messages. End needs its own wording because its Text is
// empty and would show as ''; a string is not echoed, since its text may be long or hold line
// breaks.
std::string Quoted(const FToken& Token)
{
	switch (Token.Kind)
	{
	case ETokenKind::End:
		return "the end of the line";
	case ETokenKind::String:
		return "a string";
	case ETokenKind::Number:
		return "the number " + Token.Text;
	default:
		return "'" + Token.Text + "'";
	}
}

// Reads one line by recursive descent: Tokenise fills Tokens, then the parsing methods walk Cursor
// over them. Tokenise must succeed once before anything else is called, because Peek relies on the
// End token being there. Cursor, CommentAt and Tokens are not reset, so a reader serves one line
// and one parse.
class FLineReader
{
public:
	FLineReader(const std::string& InFile, int InLine) : File(InFile), Line(InLine) {}

	// Splits one line into tokens; a '#' outside a string starts a comment.
	bool Tokenise(const std::string& Text, FDiagnostic& Error)
	{
		size_t At = 0;
		while (At < Text.size())
		{
			const char Char = Text[At];
			// Columns count bytes from 1, so a tab moves the column by one, and a multi-byte
			// character by as many bytes as it has.
			const FSourcePos Pos{Line, static_cast<int>(At) + 1};
			// ParseScript splits on '\n' alone, so the '\r' of a CRLF line end arrives here and
			// has to count as a blank.
			if (Char == ' ' || Char == '\t' || Char == '\r')
			{
				++At;
				continue;
			}
			if (Char == '#')
			{
				// Remembered so that the end mark can be placed before the comment. A '#' within
				// quotes does not get here, because the string branch consumes the whole string.
				CommentAt = At;
				break;
			}
			FToken Token;
			Token.Pos = Pos;
			// The cast matters: passing a negative char to the ctype functions is undefined, and
			// bytes above 127 are negative where char is signed.
			if (std::isalpha(static_cast<unsigned char>(Char)) || Char == '_')
			{
				size_t End = At;
				while (End < Text.size() && (std::isalnum(static_cast<unsigned char>(Text[End])) || Text[End] == '_'))
				{
					++End;
				}
				Token.Kind = ETokenKind::Identifier;
				Token.Text = Text.substr(At, End - At);
				At = End;
			}
			else if (std::isdigit(static_cast<unsigned char>(Char)) ||
				(Char == '.' && At + 1 < Text.size() && std::isdigit(static_cast<unsigned char>(Text[At + 1]))))
			{
				// The number is read in three parts: digits, point with digits, exponent. For
				// 12.5e-3 End passes 12, then .5, then e-3, and the result is one float token. For
				// .5 this first loop reads nothing and the point branch takes over.
				size_t End = At;
				while (End < Text.size() && std::isdigit(static_cast<unsigned char>(Text[End])))
				{
					++End;
				}
				if (End < Text.size() && Text[End] == '.')
				{
					Token.bFloat = true;
					++End;
					while (End < Text.size() && std::isdigit(static_cast<unsigned char>(Text[End])))
					{
						++End;
					}
				}
				if (End < Text.size() && (Text[End] == 'e' || Text[End] == 'E'))
				{
					// Exp looks ahead without moving End. The exponent is taken only if a digit
					// follows, so for "2e+" End stays on the 'e' and the check below reports that
					// column.
					size_t Exp = End + 1;
					if (Exp < Text.size() && (Text[Exp] == '+' || Text[Exp] == '-'))
					{
						++Exp;
					}
					if (Exp < Text.size() && std::isdigit(static_cast<unsigned char>(Text[Exp])))
					{
						Token.bFloat = true;
						End = Exp;
						while (End < Text.size() && std::isdigit(static_cast<unsigned char>(Text[End])))
						{
							++End;
						}
					}
				}
				// Without this check "12abc" would split into the number 12 and the name abc, and
				// the error would come later and say less.
				if (End < Text.size() && (std::isalpha(static_cast<unsigned char>(Text[End])) || Text[End] == '_'))
				{
					Error = {File, {Line, static_cast<int>(End) + 1},
						"unexpected '" + std::string(1, Text[End]) + "' after the number " + Text.substr(At, End - At)};
					return false;
				}
				Token.Kind = ETokenKind::Number;
				Token.Text = Text.substr(At, End - At);
				At = End;
			}
			else if (Char == '"')
			{
				std::string Value;
				size_t End = At + 1;
				bool bClosed = false;
				while (End < Text.size())
				{
					const char C = Text[End];
					if (C == '"')
					{
						bClosed = true;
						++End;
						break;
					}
					// A backslash that is the last character of the line is kept as plain text;
					// the loop then ends without a closing quote and the string is reported as
					// unterminated.
					if (C == '\\' && End + 1 < Text.size())
					{
						const char Next = Text[End + 1];
						switch (Next)
						{
						case 'n':
							Value += '\n';
							break;
						case 't':
							Value += '\t';
							break;
						case '"':
						case '\\':
							Value += Next;
							break;
						default:
							Error = {File, {Line, static_cast<int>(End) + 1},
								std::string("unknown escape '\\") + Next + "' in a string (use \\\", \\\\, \\n or \\t)"};
							return false;
						}
						// Steps over the backslash and the escaped character together, so that \"
						// does not close the string.
						End += 2;
						continue;
					}
					Value += C;
					++End;
				}
				if (!bClosed)
				{
					// Reported at the opening quote, since the place where the closing one was
					// meant to be is unknown.
					Error = {File, Pos, "unterminated string: a string ends with '\"' on the same line"};
					return false;
				}
				Token.Kind = ETokenKind::String;
				Token.Text = Value;
				At = End;
			}
			else if (Char == ':' && At + 1 < Text.size() && Text[At + 1] == ':')
			{
				// The pair becomes one token. A single ':' matches no branch and is refused as an
				// unexpected character.
				Token.Kind = ETokenKind::Punct;
				Token.Text = "::";
				At += 2;
			}
			else if (Char == '(' || Char == ')' || Char == '[' || Char == ']' || Char == ',' || Char == '=' || Char == '.' || Char == '-')
			{
				// A '.' arrives here only when no digit follows it; otherwise the number branch
				// has already taken it.
				Token.Kind = ETokenKind::Punct;
				Token.Text = std::string(1, Char);
				++At;
			}
			else
			{
				// Unprintable bytes are shown in hex: 0xC3 gives 12 and 3, so the message reads
				// \xc3. The unsigned copy keeps the shift and the table index from going negative.
				const unsigned char Byte = static_cast<unsigned char>(Char);
				std::string Shown =
					Byte >= 32 && Byte < 127 ? std::string(1, Char) : "\\x" + std::string(1, "0123456789abcdef"[Byte >> 4]) + "0123456789abcdef"[Byte & 15];
				Error = {File, Pos, "unexpected character '" + Shown + "'"};
				return false;
			}
			Tokens.push_back(Token);
		}
		FToken End;
		End.Kind = ETokenKind::End;
		End.Pos = {Line, static_cast<int>(Text.size()) + 1};
		// Trailing blanks and comments do not move the end mark past what was written.
		size_t Last = std::min(CommentAt, Text.size());
		// In "x = 1  # note" the comment starts at index 7; Last steps back over two blanks to 5,
		// so the end mark gets column 6, right after the 1. With no comment CommentAt is npos and
		// the minimum picks the line length.
		while (Last > 0 && (Text[Last - 1] == ' ' || Text[Last - 1] == '\t' || Text[Last - 1] == '\r'))
		{
			--Last;
		}
		if (!Tokens.empty())
		{
			End.Pos.Col = static_cast<int>(Last) + 1;
		}
		Tokens.push_back(End);
		return true;
	}

	// Only the End token is there, as on a blank or comment-only line. Holds after Tokenise has
	// succeeded.
	bool IsEmpty() const { return Tokens.size() == 1; }

	// A leading print decides the statement at once. Anything else is first read as an expression,
	// and a following '=' then shows that it was an assignment target, so no long look ahead is
	// needed.
	bool ParseStatement(FStatement& Out, FDiagnostic& Error)
	{
		Out.Pos = Peek().Pos;
		if (Peek().Kind == ETokenKind::Identifier && Peek().Text == "print")
		{
			Next();
			if (Peek().Kind == ETokenKind::End)
			{
				return Fail(Error, Peek().Pos, "print needs a value: print EXPR");
			}
			Out.Kind = EStatementKind::Print;
			if (!ParseExpr(Out.Value, Error))
			{
				return false;
			}
			return ExpectEnd(Error, "after the printed value");
		}
		std::unique_ptr<FExpr> First;
		if (!ParseExpr(First, Error))
		{
			return false;
		}
		if (IsPunct("="))
		{
			// Kept because a missing value is reported at the '=' and not at the end of the line.
			const FSourcePos EqualsPos = Peek().Pos;
			Next();
			// The target was read as an ordinary expression, so its kind is checked afterwards:
			// f(x) = 1 is refused here, while (a) = 1 passes because ParsePrimary drops the
			// parentheses.
			if (First->Kind != EExprKind::Variable && First->Kind != EExprKind::Member && First->Kind != EExprKind::Index)
			{
				return Fail(Error, First->Pos, "only a variable, a member or an array element can be assigned, not " + DescribeExpr(*First));
			}
			if (Peek().Kind == ETokenKind::End)
			{
				return Fail(Error, EqualsPos, "expected a value after '='");
			}
			Out.Kind = EStatementKind::Assign;
			Out.Target = std::move(First);
			if (!ParseExpr(Out.Value, Error))
			{
				return false;
			}
			return ExpectEnd(Error, "after the assigned value");
		}
		if (Peek().Kind != ETokenKind::End)
		{
			return Fail(Error, Peek().Pos, "expected '=' or the end of the line, found " + Quoted(Peek()));
		}
		// A lone expression of whatever kind lands here, x as well as Do(x), so
		// EStatementKind::Call alone does not promise that Value is a call node.
		Out.Kind = EStatementKind::Call;
		Out.Value = std::move(First);
		return true;
	}

	// Unlike ParseStatement this gives '=' and print no meaning: both end in an error. Empty text
	// fails as well, with "expected a value".
	bool ParseWholeExpression(std::unique_ptr<FExpr>& Out, FDiagnostic& Error)
	{
		if (!ParseExpr(Out, Error))
		{
			return false;
		}
		return ExpectEnd(Error, "after the value");
	}

private:
	std::string File;
	int Line;
	std::vector<FToken> Tokens;
	// Index of the next unread token. It stops on the End token and does not pass it.
	size_t Cursor = 0;
	// npos while no comment has been found.
	size_t CommentAt = std::string::npos;
	// Number of ParseExpr calls now open, kept by the guard in ParseExpr.
	int Depth = 0;
	// Deeper nesting than any script needs would only exhaust the stack.
	static constexpr int MaxDepth = 100;

	// Looking past the last token gives End again, so a look ahead needs no bounds check by its
	// caller.
	const FToken& Peek(size_t Ahead = 0) const { return Tokens[std::min(Cursor + Ahead, Tokens.size() - 1)]; }
	// Returns the current token and moves on, except on End, where it stays. The reference remains
	// valid while parsing because Tokens no longer changes after Tokenise.
	const FToken& Next()
	{
		const FToken& Token = Tokens[Cursor];
		if (Cursor + 1 < Tokens.size())
		{
			++Cursor;
		}
		return Token;
	}
	// The kind has to be compared too: the string "(" has the same Text as the bracket.
	bool IsPunct(const char* Text) const { return Peek().Kind == ETokenKind::Punct && Peek().Text == Text; }

	// Returns false so that a caller can fill Error and leave in one statement.
	bool Fail(FDiagnostic& Error, FSourcePos Pos, const std::string& Message)
	{
		Error = {File, Pos, Message};
		return false;
	}
	// Catches what an expression leaves unread, such as the b in "print a b" or the second '=' in
	// "x = y = 1".
	bool ExpectEnd(FDiagnostic& Error, const char* Where)
	{
		if (Peek().Kind != ETokenKind::End)
		{
			return Fail(Error, Peek().Pos, "expected the end of the line " + std::string(Where) + ", found " + Quoted(Peek()));
		}
		return true;
	}
	bool Expect(const char* Punct, FDiagnostic& Error, const std::string& Context)
	{
		if (!IsPunct(Punct))
		{
			return Fail(Error, Peek().Pos, "expected '" + std::string(Punct) + "' " + Context + ", found " + Quoted(Peek()));
		}
		Next();
		return true;
	}

	// The sign is joined to the digits before conversion. This lets -9223372036854775808 through,
	// whose digits alone would not fit into a long long. Pos is the place of the '-' when there is
	// one.
	bool ParseNumber(const FToken& Token, bool bNegative, std::unique_ptr<FExpr>& Out, FSourcePos Pos, FDiagnostic& Error)
	{
		Out = std::make_unique<FExpr>();
		Out->Pos = Pos;
		Out->Text = (bNegative ? "-" : "") + Token.Text;
		// strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
		// otherwise refuse a good number.
		errno = 0;
		if (Token.bFloat)
		{
			Out->Kind = EExprKind::Float;
			Out->FloatValue = std::strtod(Out->Text.c_str(), nullptr);
		}
		else
		{
			Out->Kind = EExprKind::Int;
			Out->IntValue = std::strtoll(Out->Text.c_str(), nullptr, 10);
			if (errno == ERANGE)
			{
				return Fail(Error, Pos, "the number " + Out->Text + " is too large");
			}
			// Also kept as a float, for integers written where a float is wanted.
			Out->FloatValue = std::strtod(Out->Text.c_str(), nullptr);
		}
		return true;
	}

	// Comma-separated items up to Close; with bNamed, items may be "Name=value".
	bool ParseList(FExpr& Into, const char* Close, bool bNamed, FDiagnostic& Error, const std::string& What)
	{
		// The caller has already consumed the opening bracket. An empty list is accepted only
		// here, before the loop, so a trailing comma as in f(a,) fails with "expected a value".
		if (IsPunct(Close))
		{
			Next();
			return true;
		}
		for (;;)
		{
			std::string ArgName;
			FSourcePos ArgNamePos = Peek().Pos;
			// Two tokens are needed to tell Name=value from an expression that merely starts with
			// a name.
			if (Peek().Kind == ETokenKind::Identifier && Peek(1).Kind == ETokenKind::Punct && Peek(1).Text == "=")
			{
				if (!bNamed)
				{
					return Fail(Error, Peek().Pos, "a name=value item cannot stand in " + What);
				}
				ArgName = Next().Text;
				Next();
			}
			else if (bNamed && !Into.ArgNames.empty() && !Into.ArgNames.back().empty())
			{
				// Looking at the last argument is enough: once one is named, each later one must
				// be too. F(1, B=2, 3) stops at the 3.
				return Fail(Error, Peek().Pos, "a positional argument cannot follow a named one");
			}
			// Tested before ParseExpr so that the message can name the missing bracket.
			if (Peek().Kind == ETokenKind::End)
			{
				return Fail(Error, Peek().Pos, "expected a value, found the end of the line (a '" + std::string(Close) + "' is missing)");
			}
			std::unique_ptr<FExpr> Item;
			if (!ParseExpr(Item, Error))
			{
				return false;
			}
			// The three vectors grow together, so one index finds an argument's value, name and
			// name position. Tuples and arrays fill them as well, with empty names.
			Into.Items.push_back(std::move(Item));
			Into.ArgNames.push_back(ArgName);
			Into.ArgNamePos.push_back(ArgNamePos);
			if (IsPunct(","))
			{
				Next();
				continue;
			}
			if (IsPunct(Close))
			{
				Next();
				return true;
			}
			return Fail(Error, Peek().Pos, "expected ',' or '" + std::string(Close) + "' in " + What + ", found " + Quoted(Peek()));
		}
	}

	// Reads one value without the .member and [index] parts, which ParseExpr adds. After a failure
	// Out may hold a half-built node, so it is meaningful only when the result is true.
	bool ParsePrimary(std::unique_ptr<FExpr>& Out, FDiagnostic& Error)
	{
		const FToken Token = Peek();
		if (Token.Kind == ETokenKind::Number)
		{
			Next();
			return ParseNumber(Token, false, Out, Token.Pos, Error);
		}
		// A minus belongs to a number literal and there is no negation of other values, so -x is
		// refused. Blanks are gone by now, hence "- 5" reads as -5.
		if (Token.Kind == ETokenKind::Punct && Token.Text == "-")
		{
			Next();
			if (Peek().Kind != ETokenKind::Number)
			{
				return Fail(Error, Peek().Pos, "expected a number after '-', found " + Quoted(Peek()));
			}
			const FToken Number = Next();
			return ParseNumber(Number, true, Out, Token.Pos, Error);
		}
		Out = std::make_unique<FExpr>();
		Out->Pos = Token.Pos;
		if (Token.Kind == ETokenKind::String)
		{
			Next();
			Out->Kind = EExprKind::String;
			Out->Text = Token.Text;
			return true;
		}
		if (Token.Kind == ETokenKind::Punct && Token.Text == "(")
		{
			Next();
			Out->Kind = EExprKind::Tuple;
			if (!ParseList(*Out, ")", false, Error, "a tuple"))
			{
				return false;
			}
			// (5) becomes the integer 5 with the position of the 5, while () and (1, 2) stay
			// tuples.
			if (Out->Items.size() == 1)
			{
				// Parentheses around one value only group it.
				std::unique_ptr<FExpr> Inner = std::move(Out->Items[0]);
				Out = std::move(Inner);
			}
			return true;
		}
		if (Token.Kind == ETokenKind::Punct && Token.Text == "[")
		{
			Next();
			Out->Kind = EExprKind::Array;
			return ParseList(*Out, "]", false, Error, "an array");
		}
		if (Token.Kind == ETokenKind::Identifier)
		{
			Next();
			// The literal words are tested before calls and variables, and with exact case, so
			// true, false and null cannot name a variable while True can.
			if (Token.Text == "true" || Token.Text == "false")
			{
				Out->Kind = EExprKind::Bool;
				Out->BoolValue = Token.Text == "true";
				return true;
			}
			if (Token.Text == "null")
			{
				Out->Kind = EExprKind::Null;
				return true;
			}
			if (Token.Text == "print")
			{
				return Fail(Error, Token.Pos, "'print' starts a statement and cannot stand inside an expression");
			}
			if (IsPunct("::"))
			{
				Next();
				if (Peek().Kind != ETokenKind::Identifier)
				{
					return Fail(Error, Peek().Pos, "expected an enumerator name after '" + Token.Text + "::', found " + Quoted(Peek()));
				}
				// One qualifier is read: in A::B::C the second "::" stays unread and the caller
				// refuses it.
				Out->Kind = EExprKind::Enumerator;
				Out->Qualifier = Token.Text;
				Out->Text = Next().Text;
				return true;
			}
			Out->Text = Token.Text;
			if (IsPunct("("))
			{
				Next();
				Out->Kind = EExprKind::Call;
				return ParseList(*Out, ")", true, Error, "the arguments of " + Token.Text);
			}
			Out->Kind = EExprKind::Variable;
			return true;
		}
		if (Token.Kind == ETokenKind::End)
		{
			return Fail(Error, Token.Pos, "expected a value, found the end of the line");
		}
		return Fail(Error, Token.Pos, "expected a value, found " + Quoted(Token));
	}

	// Reads a primary value, then wraps it once for each .name or [index] that follows, so the
	// leftmost part ends up innermost: a.b[0] becomes an Index whose base is the Member b of the
	// variable a.
	bool ParseExpr(std::unique_ptr<FExpr>& Out, FDiagnostic& Error)
	{
		// The destructor lowers Depth on each way out, early error returns included.
		struct FDepthGuard
		{
			int& Depth;
			explicit FDepthGuard(int& InDepth) : Depth(InDepth) { ++Depth; }
			~FDepthGuard() { --Depth; }
		} Guard(Depth);
		// The outermost expression is level 1, so a value within 99 brackets is the deepest one
		// accepted. Chains like a.b.c do not add levels, as the loop below handles them.
		if (Depth > MaxDepth)
		{
			return Fail(Error, Peek().Pos, "the expression is nested too deeply (more than " + std::to_string(MaxDepth) + " levels)");
		}
		if (!ParsePrimary(Out, Error))
		{
			return false;
		}
		for (;;)
		{
			if (IsPunct("."))
			{
				Next();
				if (Peek().Kind != ETokenKind::Identifier)
				{
					return Fail(Error, Peek().Pos, "expected a member name after '.', found " + Quoted(Peek()));
				}
				const FToken Name = Next();
				auto Member = std::make_unique<FExpr>();
				Member->Pos = Name.Pos;
				Member->Text = Name.Text;
				// Only a plain name before the dot can qualify a call. In a.b.F(1) the base is a
				// Member, so F is read as a member and the '(' is left for the caller to refuse.
				if (IsPunct("(") && Out->Kind == EExprKind::Variable)
				{
					// Class.Function(args): a call qualified by its class.
					Next();
					Member->Kind = EExprKind::Call;
					Member->Qualifier = Out->Text;
					// The call is placed at its class name, whereas a plain member is placed at
					// its own name.
					Member->Pos = Out->Pos;
					if (!ParseList(*Member, ")", true, Error, "the arguments of " + Name.Text))
					{
						return false;
					}
					Out = std::move(Member);
					continue;
				}
				Member->Kind = EExprKind::Member;
				Member->Items.push_back(std::move(Out));
				Out = std::move(Member);
				continue;
			}
			if (IsPunct("["))
			{
				const FSourcePos BracketPos = Peek().Pos;
				Next();
				auto Index = std::make_unique<FExpr>();
				Index->Kind = EExprKind::Index;
				Index->Pos = BracketPos;
				std::unique_ptr<FExpr> IndexValue;
				if (IsPunct("]"))
				{
					return Fail(Error, Peek().Pos, "expected an index between '[' and ']'");
				}
				if (!ParseExpr(IndexValue, Error))
				{
					return false;
				}
				if (!Expect("]", Error, "after the index"))
				{
					return false;
				}
				Index->Items.push_back(std::move(Out));
				Index->Items.push_back(std::move(IndexValue));
				Out = std::move(Index);
				continue;
			}
			// Other tokens, such as ',' or ')' or '=', stay unread; the caller knows which of them
			// may follow.
			return true;
		}
	}
};
} // namespace

// Statements are appended to OutStatements, and those read before an error remain there when false
// is returned.
bool ParseScript(const std::string& Source, const std::string& FileName, std::vector<FStatement>& OutStatements, FDiagnostic& Error)
{
	size_t Start = 0;
	int Line = 1;
	// The test includes equality so that an empty source, or the empty rest after a final '\n', is
	// handled as one blank line; substr accepts a start equal to the size.
	while (Start <= Source.size())
	{
		size_t End = Source.find('\n', Start);
		if (End == std::string::npos)
		{
			End = Source.size();
		}
		const std::string Text = Source.substr(Start, End - Start);
		FLineReader Reader(FileName, Line);
		if (!Reader.Tokenise(Text, Error))
		{
			return false;
		}
		if (!Reader.IsEmpty())
		{
			FStatement Statement;
			if (!Reader.ParseStatement(Statement, Error))
			{
				return false;
			}
			OutStatements.push_back(std::move(Statement));
		}
		if (End == Source.size())
		{
			break;
		}
		Start = End + 1;
		++Line;
	}
	return true;
}

bool ParseExpression(const std::string& Text, const std::string& FileName, std::unique_ptr<FExpr>& OutExpr, FDiagnostic& Error)
{
	FLineReader Reader(FileName, 1);
	if (!Reader.Tokenise(Text, Error))
	{
		return false;
	}
	return Reader.ParseWholeExpression(OutExpr, Error);
}

std::string DescribeExpr(const FExpr& Expr)
{
	switch (Expr.Kind)
	{
	case EExprKind::Int:
		return "the integer " + Expr.Text;
	case EExprKind::Float:
		return "the number " + Expr.Text;
	case EExprKind::Bool:
		return Expr.BoolValue ? "true" : "false";
	case EExprKind::Null:
		return "null";
	case EExprKind::String:
		return "a string";
	case EExprKind::Tuple:
		return "a tuple of " + std::to_string(Expr.Items.size()) + " values";
	case EExprKind::Array:
		return "an array";
	case EExprKind::Variable:
		return "the variable '" + Expr.Text + "'";
	case EExprKind::Enumerator:
		return Expr.Qualifier + "::" + Expr.Text;
	case EExprKind::Call:
		return "a call of " + Expr.Text;
	case EExprKind::Member:
		return "the member '" + Expr.Text + "'";
	case EExprKind::Index:
		return "an array element";
	}
	// Reached only by a Kind outside the enumeration, since each enumerator has its case above.
	return "a value";
}
} // namespace KorvikScript
