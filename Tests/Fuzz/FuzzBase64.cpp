// Base64: any bytes encode to text that decodes back to them; any text the strict decoder accepts
// encodes back to exactly that text, and text it refuses leaves no bytes.
#include "FuzzSupport.h"
#include "Misc/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	KorvikFuzz::Start();
	KorvikFuzz::FBudget Budget(1.0);
	TArray<uint8> Bytes;
	Bytes.Append(Data, static_cast<int32>(Size));

	Budget.Stage("encode and decode the bytes");
	const FString Encoded = FBase64::Encode(Bytes);
	if (Encoded.Len() != FBase64::GetEncodedDataSize(Bytes.Num()))
	{
		KorvikFuzz::Fail("the encoded length is not the predicted one");
	}
	TArray<uint8> Decoded;
	if (!FBase64::Decode(Encoded, Decoded) || Decoded != Bytes)
	{
		KorvikFuzz::Fail("encoded bytes did not decode back to themselves");
	}

	// The same bytes as text, one character each (so every character below 256 occurs), then as
	// UTF-16 code units.
	for (int Form = 0; Form < 2; ++Form)
	{
		Budget.Stage(Form == 0 ? "decode the bytes as text" : "decode the bytes as UTF-16 text");
		std::u16string Units;
		if (Form == 0)
		{
			Units.assign(Data, Data + Size);
		}
		else
		{
			for (size_t Index = 0; Index + 1 < Size; Index += 2)
			{
				Units.push_back(static_cast<char16_t>(Data[Index] | (Data[Index + 1] << 8)));
			}
		}
		const FString Text(Units);
		TArray<uint8> FromText;
		FromText.Add(7); // whatever was there before goes
		if (FBase64::Decode(Text, FromText))
		{
			if (FBase64::Encode(FromText) != Text)
			{
				KorvikFuzz::Fail("accepted text did not encode back to itself");
			}
		}
		else if (FromText.Num() != 0)
		{
			KorvikFuzz::Fail("refused text left bytes behind");
		}
	}
	return 0;
}
