// Whether the build runs under AddressSanitizer or ThreadSanitizer (GCC says so by a macro, clang by
// __has_feature): the game runs about ten times slower there, so the long play tests play a part of their
// frames.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TEST_BUILD_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(TEST_BUILD_SANITIZED)
inline constexpr bool SANITIZED_BUILD = true;
#else
inline constexpr bool SANITIZED_BUILD = false;
#endif
