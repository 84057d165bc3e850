// The bitboard solver's code is compiled twice from the same sources: once for any processor (the
// portable build) and once more, on x86-64, for processors with BMI2, BMI1 and popcnt (the bit-extract
// build: blsr, andn, tzcnt and popcnt in the searches' loops, the build's CMakeLists compiling the sources
// again with SOLVER_BIT_EXTRACT_BUILD). The entry points of endgame.h choose between them once at
// start-up, as the kernels are chosen (bit_moves::HasBitExtract).
//
// Each build's functions lie between SOLVER_BUILD_BEGIN and SOLVER_BUILD_END: in a namespace of the
// build's own, inline so that the sources name them as if there were one build, and in the bit-extract
// build compiled for those instructions. Nothing outside these regions is compiled for them, so the code
// the two builds share (the headers' other inline functions, which the linker keeps one copy of) never
// holds an instruction a processor without them lacks. Data the two builds share is defined once, in the
// portable build.
#pragma once

// SOLVER_BUILD_NAMESPACE_BEGIN and _END: the build's namespace alone, for a region of declarations that
// are no functions. (A _Pragma takes one string literal, which the formatter would split.)
// clang-format off
#if defined(SOLVER_BIT_EXTRACT_BUILD) && defined(__clang__)
#define SOLVER_BUILD_BEGIN \
    _Pragma("clang attribute push(__attribute__((target(\"bmi,bmi2,popcnt\"))), apply_to = function)") \
    inline namespace bit_extract_build {
#define SOLVER_BUILD_END } _Pragma("clang attribute pop")
#elif defined(SOLVER_BIT_EXTRACT_BUILD)
#define SOLVER_BUILD_BEGIN \
    _Pragma("GCC push_options") _Pragma("GCC target(\"bmi,bmi2,popcnt\")") \
    inline namespace bit_extract_build {
#define SOLVER_BUILD_END } _Pragma("GCC pop_options")
#else
#define SOLVER_BUILD_BEGIN inline namespace portable_build {
#define SOLVER_BUILD_END }
#endif
#if defined(SOLVER_BIT_EXTRACT_BUILD)
#define SOLVER_BUILD_NAMESPACE_BEGIN inline namespace bit_extract_build {
#else
#define SOLVER_BUILD_NAMESPACE_BEGIN inline namespace portable_build {
#endif
#define SOLVER_BUILD_NAMESPACE_END }
// clang-format on
