#pragma once

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace orvdsp
{
/** Two doubles worked on side by side: the two channels of a circuit model ticked
    together. Every operation is the plain IEEE one per lane, so code written once as a
    template over double and CircuitLanes gives each lane exactly the bits the double
    version gives (no fused or reordered arithmetic). SSE2 where available, two plain
    doubles elsewhere. Plain value type, any thread.
*/
struct CircuitLanes
{
#if defined(__SSE2__)
    __m128d v;

    CircuitLanes() noexcept : v (_mm_setzero_pd()) {}
    explicit CircuitLanes (__m128d x) noexcept : v (x) {}
    CircuitLanes (double a, double b) noexcept : v (_mm_set_pd (b, a)) {}
    /** Both lanes x. */
    static CircuitLanes both (double x) noexcept { return CircuitLanes (_mm_set1_pd (x)); }
    static CircuitLanes load (const double* p) noexcept { return CircuitLanes (_mm_loadu_pd (p)); }

    double first() const noexcept { return _mm_cvtsd_f64 (v); }
    double second() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

    friend CircuitLanes operator+ (CircuitLanes a, CircuitLanes b) noexcept { return CircuitLanes (_mm_add_pd (a.v, b.v)); }
    friend CircuitLanes operator- (CircuitLanes a, CircuitLanes b) noexcept { return CircuitLanes (_mm_sub_pd (a.v, b.v)); }
    friend CircuitLanes operator* (CircuitLanes a, CircuitLanes b) noexcept { return CircuitLanes (_mm_mul_pd (a.v, b.v)); }
    friend CircuitLanes operator/ (CircuitLanes a, CircuitLanes b) noexcept { return CircuitLanes (_mm_div_pd (a.v, b.v)); }

    /** (a.first, b.first) and (a.second, b.second): two (u, v) pairs into a u and a v. */
    static void transpose (CircuitLanes a, CircuitLanes b, CircuitLanes& firsts, CircuitLanes& seconds) noexcept
    {
        firsts = CircuitLanes (_mm_unpacklo_pd (a.v, b.v));
        seconds = CircuitLanes (_mm_unpackhi_pd (a.v, b.v));
    }
#else
    double a = 0.0, b = 0.0;

    CircuitLanes() noexcept = default;
    CircuitLanes (double x, double y) noexcept : a (x), b (y) {}
    static CircuitLanes both (double x) noexcept { return { x, x }; }
    static CircuitLanes load (const double* p) noexcept { return { p[0], p[1] }; }

    double first() const noexcept { return a; }
    double second() const noexcept { return b; }

    friend CircuitLanes operator+ (CircuitLanes x, CircuitLanes y) noexcept { return { x.a + y.a, x.b + y.b }; }
    friend CircuitLanes operator- (CircuitLanes x, CircuitLanes y) noexcept { return { x.a - y.a, x.b - y.b }; }
    friend CircuitLanes operator* (CircuitLanes x, CircuitLanes y) noexcept { return { x.a * y.a, x.b * y.b }; }
    friend CircuitLanes operator/ (CircuitLanes x, CircuitLanes y) noexcept { return { x.a / y.a, x.b / y.b }; }

    static void transpose (CircuitLanes x, CircuitLanes y, CircuitLanes& firsts, CircuitLanes& seconds) noexcept
    {
        firsts = { x.a, y.a };
        seconds = { x.b, y.b };
    }
#endif

    friend CircuitLanes operator+ (double a, CircuitLanes b) noexcept { return both (a) + b; }
    friend CircuitLanes operator+ (CircuitLanes a, double b) noexcept { return a + both (b); }
    friend CircuitLanes operator- (double a, CircuitLanes b) noexcept { return both (a) - b; }
    friend CircuitLanes operator- (CircuitLanes a, double b) noexcept { return a - both (b); }
    friend CircuitLanes operator* (double a, CircuitLanes b) noexcept { return both (a) * b; }
    friend CircuitLanes operator* (CircuitLanes a, double b) noexcept { return a * both (b); }
};
} // namespace orvdsp
