// Render targets, the rendering thread, materials and textures read from image files.
#include "Engine/TextureRenderTarget2D.h"
#include "Kismet/KismetRenderingLibrary.h"
#include "KorvikTestHelpers.h"
#include "Materials/MaterialInterface.h"
#include "RenderingThread.h"
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace
{
// The target must already have a resource, since the pointer is used unchecked. Pixels come row by
// row, so pixel (x, y) is at y * width + x.
TArray<FLinearColor> ReadBack(UTextureRenderTarget2D* Target)
{
	TArray<FLinearColor> Pixels;
	Target->GameThread_GetRenderTargetResource()->ReadLinearColorPixels(Pixels);
	return Pixels;
}

// The default format keeps 32-bit floats, which lets tests compare colours exactly. The caller
// destroys the target.
UTextureRenderTarget2D* MakeTarget(int32 Width, int32 Height, ETextureRenderTargetFormat Format = RTF_RGBA32f)
{
	UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
	Target->RenderTargetFormat = Format;
	Target->ClearColor = FLinearColor(0.f, 0.f, 0.f, 1.f);
	// The format and clear colour are set first, because initialising creates the surface from
	// them.
	Target->InitAutoFormat(static_cast<uint32>(Width), static_cast<uint32>(Height));
	return Target;
}

// An uncompressed 32-bit TGA, rows from the top; Texels are R, G, B, A bytes.
FString WriteTga(const char* Name, int32 Width, int32 Height, const TArray<uint8>& Texels)
{
	const std::string Path = testing::TempDir() + Name;
	std::ofstream File(Path, std::ios::binary);
	// Width and height are split into two bytes, low byte first: 258 would be written as 2, 1.
	const uint8 Header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<uint8>(Width), static_cast<uint8>(Width >> 8), static_cast<uint8>(Height),
		static_cast<uint8>(Height >> 8), 32, 0x28};
	File.write(reinterpret_cast<const char*>(Header), sizeof(Header));
	// The bound looks three bytes ahead, so an incomplete texel at the end is left out instead of
	// being read past the array.
	for (int32 Index = 0; Index + 3 < Texels.Num(); Index += 4)
	{
		// TGA stores blue first, so red and blue swap places: the red texel (255, 0, 0, 255) is
		// written as 0, 0, 255, 255.
		const uint8 BGRA[4] = {Texels[Index + 2], Texels[Index + 1], Texels[Index], Texels[Index + 3]};
		File.write(reinterpret_cast<const char*>(BGRA), 4);
	}
	// The stream closes when the function returns, so the file is complete before the caller can
	// open it.
	return FString(Path);
}

// A target whose surface records the thread that reads it.
class FProbeTarget : public FRenderTarget
{
public:
	// Two texels match the 2 x 1 size reported below. Most channels are above 1, so a clamp in the
	// read-back would show.
	TArray<FLinearColor> Surface = {FLinearColor(1, 2, 3, 4), FLinearColor(5, 6, 7, 8)};
	// Atomic because the rendering thread writes it and the test's thread reads it.
	std::atomic<bool> bReadOnRenderingThread{false};
	FIntPoint GetSizeXY() const override { return FIntPoint(2, 1); }
	TArray<FLinearColor>& GetSurface_RenderThread() override
	{
		// The thread is noted at the moment the surface is asked for, which is the step that must
		// not run on the game thread.
		bReadOnRenderingThread = IsInRenderingThread();
		return Surface;
	}
	// Passing the value through keeps rounding by a pixel format out of the comparison.
	FLinearColor Quantize_RenderThread(const FLinearColor& Value) const override { return Value; }
};
} // namespace

TEST(RenderTarget, ResourceExistsOnceInitialised)
{
	EnsureEngineStarted();
	UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
	EXPECT_EQ(Target->GameThread_GetRenderTargetResource(), nullptr);
	Target->InitAutoFormat(0, 5);
	EXPECT_EQ(Target->GameThread_GetRenderTargetResource(), nullptr) << "a zero size has no surface";
	Target->InitAutoFormat(3, 2);
	ASSERT_NE(Target->GameThread_GetRenderTargetResource(), nullptr);
	EXPECT_EQ(Target->GetFormat(), PF_FloatRGBA);
	EXPECT_EQ(Target->GameThread_GetRenderTargetResource()->GetSizeXY(), FIntPoint(3, 2));
	const TArray<FLinearColor> Cleared = ReadBack(Target);
	ASSERT_EQ(Cleared.Num(), 6);
	// Pixel 5 is the last of the 3 x 2 target, so the clear must have reached the whole surface.
	EXPECT_EQ(Cleared[5], Target->ClearColor);
	// Initialising a target that already has a resource must take over the new format.
	Target->InitCustomFormat(2, 2, PF_B8G8R8A8, true);
	EXPECT_EQ(Target->GetFormat(), PF_B8G8R8A8);
	Target->ReleaseResource();
	EXPECT_EQ(Target->GameThread_GetRenderTargetResource(), nullptr);
	DestroyObject(Target);
}

TEST(RenderingThread, ReadBackRunsThereWhileTheGameThreadWaits)
{
	EnsureEngineStarted();
	FProbeTarget Probe;
	TArray<FLinearColor> Pixels;
	// The call returns only when the read is finished, so the flag and the pixels can be checked
	// at once without a flush.
	EXPECT_TRUE(Probe.ReadLinearColorPixels(Pixels));
	EXPECT_TRUE(Probe.bReadOnRenderingThread);
	EXPECT_EQ(Pixels, Probe.Surface) << "min-max range: values pass unchanged";
	FReadSurfaceDataFlags UNorm(RCM_UNorm);
	// Gamma conversion is turned off so that the clamp to [0, 1] is the only change to the values.
	UNorm.SetLinearToGamma(false);
	// The upper corner of the rectangle is exclusive: x from 1 to 2 and y from 0 to 1 is just the
	// second texel. Its (5, 6, 7, 8) clamps to ones, and the two pixels of the earlier read are
	// replaced by one.
	Probe.ReadLinearColorPixels(Pixels, UNorm, FIntRect(1, 0, 2, 1));
	EXPECT_EQ(Pixels, (TArray<FLinearColor>{FLinearColor(1, 1, 1, 1)}));

	std::atomic<int32> Ran{0};
	EnqueueRenderCommand([&] {
		// The delay makes it likely that the first command is still running when the flush begins.
		// A flush that did not wait would then read the counter too early.
		std::this_thread::sleep_for(std::chrono::milliseconds(30));
		++Ran;
	});
	EnqueueRenderCommand([&] { ++Ran; });
	// The commands hold the counter by reference, so they must have run before this function
	// returns, as well as before the count is read.
	FlushRenderingCommands();
	EXPECT_EQ(Ran, 2);
	EXPECT_FALSE(IsInRenderingThread());

	// Stopping runs what is queued; the next command starts the thread again.
	EnqueueRenderCommand([&] { ++Ran; });
	// No flush comes first, so the third count can only come from the stop itself running the
	// queue to its end.
	StopRenderingThread();
	EXPECT_EQ(Ran, 3);
	EXPECT_FALSE(IsRenderingThreadRunning());
	EnqueueRenderCommand([&] { ++Ran; });
	FlushRenderingCommands();
	EXPECT_EQ(Ran, 4);
}

TEST(Materials, ConstantGradientAndInstanceParameters)
{
	EnsureEngineStarted();
	UTextureRenderTarget2D* Target = MakeTarget(4, 2);
	UMaterial* Constant = UMaterial::CreateConstantColor(FLinearColor(0.25f, 0.5f, 0.75f, 1.f));
	UKismetRenderingLibrary::DrawMaterialToRenderTarget(nullptr, Target, Constant);
	for (const FLinearColor& Pixel : ReadBack(Target))
	{
		EXPECT_EQ(Pixel, FLinearColor(0.25f, 0.5f, 0.75f, 1.f));
	}

	// The gradient is sampled at pixel centres: U = (x + 0.5) / 4, V = (y + 0.5) / 2.
	UMaterial* Gradient = UMaterial::CreateGradient(FLinearColor(0, 0, 0, 0), FLinearColor(1, 1, 1, 1), FVector2D(0.5f, 0.5f));
	UKismetRenderingLibrary::DrawMaterialToRenderTarget(nullptr, Target, Gradient);
	TArray<FLinearColor> Pixels = ReadBack(Target);
	for (int32 Index = 0; Index < 8; ++Index)
	{
		const float U = (static_cast<float>(Index % 4) + 0.5f) / 4.f;
		const float V = (static_cast<float>(Index / 4) + 0.5f) / 2.f;
		// For index 6, x is 2 and y is 1, so U = 2.5 / 4 = 0.625, V = 1.5 / 2 = 0.75 and the
		// expected red is 0.6875.
		EXPECT_NEAR(Pixels[Index].R, 0.5f * U + 0.5f * V, 1e-6f) << Index;
	}

	// An instance overrides its parent's values and falls back to them otherwise.
	UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Gradient);
	// With directions 0 and 1 in place of the parent's 0.5 and 0.5, the gradient runs along U
	// only, so the row no longer matters.
	Instance->SetScalarParameterValue(FName("DirectionV"), 0.f);
	Instance->SetScalarParameterValue(FName("DirectionU"), 1.f);
	Instance->SetVectorParameterValue(FName("ColorB"), FLinearColor(0, 0, 8, 1));
	EXPECT_EQ(Instance->K2_GetScalarParameterValue(FName("DirectionU")), 1.f);
	// The instance was given no ColorA, so this value comes from the gradient.
	EXPECT_EQ(Instance->K2_GetVectorParameterValue(FName("ColorA")), FLinearColor(0, 0, 0, 0));
	// Nested sets nothing of its own. Drawing it must look through Instance for the overrides and
	// go on to Gradient for the rest.
	UMaterialInstanceDynamic* Nested = UMaterialInstanceDynamic::Create(Instance);
	UKismetRenderingLibrary::DrawMaterialToRenderTarget(nullptr, Target, Nested);
	Pixels = ReadBack(Target);
	// Pixel 0 has U = 0.5 / 4 = 0.125, and pixel 7 is in column 3 with U = 0.875. Blue runs from 0
	// to 8, which gives 1 and 7.
	EXPECT_FLOAT_EQ(Pixels[0].B, 8.f * 0.125f);
	EXPECT_FLOAT_EQ(Pixels[7].B, 8.f * 0.875f);

	// A material without a base draws transparent black; a null material draws nothing.
	UMaterialInstanceDynamic* Orphan = UMaterialInstanceDynamic::Create(nullptr);
	UKismetRenderingLibrary::DrawMaterialToRenderTarget(nullptr, Target, Orphan);
	EXPECT_EQ(ReadBack(Target)[3], FLinearColor(0, 0, 0, 0));
	// Red differs from what any of these draws would leave, so the last check shows that neither
	// null call touched the target.
	UKismetRenderingLibrary::ClearRenderTarget2D(nullptr, Target, FLinearColor::Red);
	UKismetRenderingLibrary::DrawMaterialToRenderTarget(nullptr, Target, nullptr);
	UKismetRenderingLibrary::DrawMaterialToRenderTarget(nullptr, nullptr, Constant);
	EXPECT_EQ(ReadBack(Target)[3], FLinearColor::Red);

	// A cycle of parents made by hand ends, without a base.
	UMaterialInstanceDynamic* Loop = UMaterialInstanceDynamic::Create(nullptr);
	// Parent is set directly, so the search for a base material meets the same instance again and
	// has to stop by itself.
	Loop->Parent = Loop;
	UKismetRenderingLibrary::DrawMaterialToRenderTarget(nullptr, Target, Loop);
	EXPECT_EQ(ReadBack(Target)[0], FLinearColor(0, 0, 0, 0));
	// The casts give the braced list the single element type that it needs.
	for (UObject* Object : {static_cast<UObject*>(Target), static_cast<UObject*>(Constant), static_cast<UObject*>(Gradient), static_cast<UObject*>(Instance),
			 static_cast<UObject*>(Nested), static_cast<UObject*>(Orphan), static_cast<UObject*>(Loop)})
	{
		DestroyObject(Object);
	}
}

TEST(Materials, PixelFormatsRoundWhatTheyStore)
{
	EnsureEngineStarted();
	// Blue lies above 1 to tell the float formats, which keep 1.5, from the 8-bit one, which
	// cannot.
	UMaterial* Color = UMaterial::CreateConstantColor(FLinearColor(0.3f, 0.1f, 1.5f, 0.2f));
	const struct
	{
		ETextureRenderTargetFormat Format;
		float Tolerance;
	} Cases[] = {{RTF_RGBA32f, 0.f}, {RTF_RGBA16f, 1e-3f}};
	// 32-bit floats must return the exact value, hence tolerance 0. Half floats round 0.3 and 0.2
	// slightly, so they get 1e-3.
	for (const auto& Case : Cases)
	{
		UTextureRenderTarget2D* Target = MakeTarget(2, 2, Case.Format);
		UKismetRenderingLibrary::DrawMaterialToRenderTarget(nullptr, Target, Color);
		const FLinearColor Pixel = ReadBack(Target)[0];
		EXPECT_NEAR(Pixel.R, 0.3f, Case.Tolerance);
		EXPECT_NEAR(Pixel.B, 1.5f, Case.Tolerance);
		EXPECT_NEAR(Pixel.A, 0.2f, Case.Tolerance);
		DestroyObject(Target);
	}
	UTextureRenderTarget2D* Bytes = MakeTarget(2, 2, RTF_RGBA8);
	UKismetRenderingLibrary::DrawMaterialToRenderTarget(nullptr, Bytes, Color);
	const FLinearColor Pixel = ReadBack(Bytes)[0];
	EXPECT_EQ(Pixel.B, 1.f) << "8 bits clamp";
	// 0.2 * 255 is 51, so this alpha falls on a byte and only float error remains.
	EXPECT_NEAR(Pixel.A, 51.f / 255.f, 1e-6f);
	DestroyObject(Bytes);
	DestroyObject(Color);
}

TEST(Materials, TextureFromAnImageFile)
{
	EnsureEngineStarted();
	// 2 x 2: red opaque, green half, blue transparent, white opaque.
	const FString Path = WriteTga("korvik_texture.tga", 2, 2, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 255, 255, 255, 255});
	UTexture2D* Texture = UTexture2D::LoadFromFile(Path);
	ASSERT_NE(Texture, nullptr);
	EXPECT_EQ(Texture->GetSizeX(), 2);
	EXPECT_EQ(Texture->GetSizeY(), 2);
	UMaterial* Sampled = UMaterial::CreateTextureSample(Texture);
	// The target has the size of the texture, so each pixel centre falls into one texel and the
	// order can be compared directly.
	UTextureRenderTarget2D* Target = MakeTarget(2, 2);
	UKismetRenderingLibrary::DrawMaterialToRenderTarget(nullptr, Target, Sampled);
	const TArray<FLinearColor> Pixels = ReadBack(Target);
	ASSERT_EQ(Pixels.Num(), 4);
	EXPECT_EQ(Pixels[0], FLinearColor(1, 0, 0, 1));
	EXPECT_NEAR(Pixels[1].A, 128.f / 255.f, 1e-6f);
	// This texel is blue with alpha 0. Its colour must survive, so nothing on the way may multiply
	// colour by alpha.
	EXPECT_EQ(Pixels[2], FLinearColor(0, 0, 1, 0));
	EXPECT_EQ(Pixels[3], FLinearColor(1, 1, 1, 1));
	// A larger target samples the nearest texel.
	UTextureRenderTarget2D* Large = MakeTarget(4, 4);
	UMaterialInstanceDynamic* Tinted = UMaterialInstanceDynamic::Create(Sampled);
	Tinted->SetVectorParameterValue(FName("Tint"), FLinearColor(0.5f, 0.5f, 0.5f, 1.f));
	UKismetRenderingLibrary::DrawMaterialToRenderTarget(nullptr, Large, Tinted);
	// Pixel 15 is the lower right corner of 4 x 4, with U = V = 0.875. That falls into texel (1,
	// 1), which is white and comes out as the tint.
	EXPECT_EQ(ReadBack(Large)[15], FLinearColor(0.5f, 0.5f, 0.5f, 1.f));
	// A texture parameter set to nothing samples transparent black.
	Tinted->SetTextureParameterValue(FName("Texture"), nullptr);
	// The parent still holds the texture, so an override with null must count as set and not fall
	// back to it.
	UKismetRenderingLibrary::DrawMaterialToRenderTarget(nullptr, Large, Tinted);
	EXPECT_EQ(ReadBack(Large)[0], FLinearColor(0, 0, 0, 0));
	for (UObject* Object : {static_cast<UObject*>(Texture), static_cast<UObject*>(Sampled), static_cast<UObject*>(Target), static_cast<UObject*>(Large),
			 static_cast<UObject*>(Tinted)})
	{
		DestroyObject(Object);
	}
	std::remove(Path.ToUtf8().c_str());
}

TEST(Materials, UnreadableImagesGiveNoTexture)
{
	EnsureEngineStarted();
	EXPECT_EQ(UTexture2D::LoadFromFile(FString("/nonexistent/korvik.png")), nullptr);
	const std::string Path = testing::TempDir() + "korvik_garbage.png";
	{
		// The inner scope closes the file before it is loaded below.
		std::ofstream File(Path, std::ios::binary);
		// The contents begin with the PNG signature, so a check of the first bytes alone would
		// accept them and decoding is what has to fail.
		File << "\x89PNG\r\n\x1a\n not really an image";
	}
	EXPECT_EQ(UTexture2D::LoadFromFile(FString(Path)), nullptr);
	std::remove(Path.c_str());
	UTexture2D* Texture = NewObject<UTexture2D>();
	// Four pixels are needed for 2 x 2 and one is given. The call refuses and the texture keeps
	// its size of 0.
	EXPECT_FALSE(Texture->SetPixels(2, 2, {FLinearColor::Red}));
	EXPECT_EQ(Texture->GetSizeX(), 0);
	DestroyObject(Texture);
}

TEST(RenderTarget, DestroyedWhileCommandsArePending)
{
	EnsureEngineStarted();
	UMaterial* Color = UMaterial::CreateConstantColor(FLinearColor::Blue);
	// The rounds queue draws and releases faster than they may run, which gives a release in the
	// wrong order several chances to show.
	for (int32 Round = 0; Round < 20; ++Round)
	{
		UTextureRenderTarget2D* Target = MakeTarget(64, 64);
		UKismetRenderingLibrary::DrawMaterialToRenderTarget(nullptr, Target, Color);
		DestroyObject(Target); // the resource goes after the draw that uses it
	}
	// The pending draws use the material's values, so the queue is emptied before the material
	// goes.
	FlushRenderingCommands();
	DestroyObject(Color);
}
