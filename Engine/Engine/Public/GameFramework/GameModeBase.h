#pragma once
#include "GameFramework/Actor.h"

// The game framework's game mode: the project's own derives from it.
class AGameModeBase : public AActor
{
	KORVIK_DECLARE_CLASS(AGameModeBase, AActor)
};
