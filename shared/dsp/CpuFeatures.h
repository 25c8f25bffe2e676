#pragma once

#include <atomic>

/** Which vector code the inference layers use.

    The wide path (AVX2 with fused multiply-add, compiled per function) is chosen
    when the processor has it and it has not been switched off; the portable SSE2
    path is the fallback. Layers that have a widest path (AVX-512, 16 floats a
    vector) take it over the wide one where the processor has it and neither is
    switched off. Layers read the choice once when they are built (message
    thread), so switching it affects only layers built afterwards. Tests switch the
    wide path off to check the fallback.
*/
namespace orvnn::cpu
{
inline bool hasAvx2Fma() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool supported = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    return supported;
#else
    return false;
#endif
}

/** AVX-512F (with the wide path's AVX2/FMA), its register state enabled by the system. */
inline bool hasAvx512() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool supported = __builtin_cpu_supports ("avx512f") && hasAvx2Fma();
    return supported;
#else
    return false;
#endif
}

inline std::atomic<bool> wideVectorsAllowed { true };
inline std::atomic<bool> widestVectorsAllowed { true };

/** Allows (the default) or forbids the wide path for layers built from now on. */
inline void setWideVectorsAllowed (bool allowed) noexcept { wideVectorsAllowed.store (allowed); }

/** True when layers built now use the wide path. */
inline bool useWideVectors() noexcept { return wideVectorsAllowed.load() && hasAvx2Fma(); }

/** Allows (the default) or forbids the widest path for layers built from now on. */
inline void setWidestVectorsAllowed (bool allowed) noexcept { widestVectorsAllowed.store (allowed); }

/** True when layers built now that have a widest path use it. */
inline bool useWidestVectors() noexcept { return widestVectorsAllowed.load() && useWideVectors() && hasAvx512(); }
} // namespace orvnn::cpu
