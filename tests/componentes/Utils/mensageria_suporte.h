#pragma once
// Moved to tests/suporte/mensageria.h (the helpers every suite shares live there); this name
// stays only until the last suite that includes it switches.
#include "tests/suporte/mensageria.h"
