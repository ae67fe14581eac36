#pragma once
// The library's log category: an operation that gives up (refused sizes, failed preconditions, null
// components) says why here, so a user sees the reason for an empty result in the host's output.
#include "Logging.h"

DECLARE_LOG_CATEGORY_EXTERN(LogKorvik);
