// The world's state structures are reset as every state structure of the repository is (common's
// Reconstruct: destroyed and built again in place, every member at its default initialiser).
#pragma once

#include "common/reconstruct.h"
