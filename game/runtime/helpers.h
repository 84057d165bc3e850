// Small helpers shared by the runtime and the game: wide copies of texts for message boxes, and the game's
// integer square root and distance. The root is coarse on purpose: ranges and arrival tests were tuned to
// its exact results, including the few that are one above the true root (0 -> 1, 8 -> 3, 99 -> 10).
#pragma once

// A new zero-terminated wide copy (one wide character per byte); the caller frees it with delete[].
wchar_t* ToWide(const char* text);
int IntSqrt(int a);
// IntSqrt (dx * dx + dy * dy).
int Distance(int dx, int dy);
