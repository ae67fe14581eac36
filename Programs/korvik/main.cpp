#include "EngineLoop.h"
#include "UObject/Registration.h"

int main(int argc, char** argv)
{
	FEngineLoop::Init();
	std::printf("classes %d\n", GetAllClasses().Num());
	for (UClass* Class : GetAllClasses())
	{
		for (UFunction* Function : Class->Functions)
		{
			std::printf("%s\n", Function->GetSignatureText().ToUtf8().c_str());
		}
	}
	FEngineLoop::Exit();
	return 0;
}
