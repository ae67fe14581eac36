// Plain text files: the folder string and the file name joined as they stand, the engine's automatic
// text encoding on writing and its byte-order-mark detection on reading.
#include "HAL/PlatformFile.h"
#include "KorvikBPLibrary.h"
#include "Misc/FileHelper.h"

bool UKorvikBPLibrary::ReadFromFile(FString LoadDir, FString FileName, FString& OutStr)
{
	const FString Path = LoadDir + FileName;
	if (!FPlatformFileManager::Get().GetPlatformFile().FileExists(*Path))
	{
		return false;
	}
	return FFileHelper::LoadFileToString(OutStr, *Path);
}

bool UKorvikBPLibrary::WriteToFile(FString SaveDir, FString FileName, FString SaveText, bool AllowOverWriting)
{
	IPlatformFile& PlatformFile = FPlatformFileManager::Get().GetPlatformFile();
	// The folder is tested as given and never created.
	if (!PlatformFile.DirectoryExists(*SaveDir))
	{
		return false;
	}
	const FString Path = SaveDir + FileName;
	if (!AllowOverWriting && PlatformFile.FileExists(*Path))
	{
		return false;
	}
	return FFileHelper::SaveStringToFile(SaveText, *Path, FFileHelper::EEncodingOptions::AutoDetect, &IFileManager::Get(), FILEWRITE_None);
}

KORVIK_FUNCTION(UKorvikBPLibrary, ReadFromFile, 0, "FString LoadDir, FString FileName, FString& OutStr [out]")
KORVIK_FUNCTION(UKorvikBPLibrary, WriteToFile, 0, "FString SaveDir, FString FileName, FString SaveText, bool AllowOverWriting")
