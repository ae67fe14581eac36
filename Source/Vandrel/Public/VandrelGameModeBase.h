#pragma once
#include "GameFramework/GameModeBase.h"

// The project's game mode: adds nothing to the engine's.
class AVandrelGameModeBase : public AGameModeBase
{
	KORVIK_DECLARE_CLASS(AVandrelGameModeBase, AGameModeBase)
};
