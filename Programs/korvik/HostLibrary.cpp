#include "HostLibrary.h"

KORVIK_IMPLEMENT_CLASS(UKorvikHostLibrary, "/Script/KorvikHost", nullptr)
