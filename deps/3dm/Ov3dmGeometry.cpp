// SPDX-License-Identifier: MIT
#include "Ov3dmGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Absolute tolerance: two coordinates closer than this coincide whatever their size. It is also
// the smallest gap a poly curve joint may have and the slack of the full-turn tests on arcs and
// revolutions.
constexpr double kZeroTol = 2.3283064365386962890625e-10; // 2^-32
// Relative tolerance, scaled by the sum of the two magnitudes. For 1e6 and 1e6 + 1e-7 the
// allowance is 2e6 × 2^-42 ≈ 4.5e-7, so the two still coincide.
constexpr double kRelTol = 2.27373675443232059478759765625e-13; // 2^-42
// Slack for unit-length checks, periodic knot spacing, fuzz snapping of breaks and the
// quarter-turn limit of arc spans.
constexpr double kSqrtEps = 1.490116119385e-8;
constexpr double kPi = 3.141592653589793;
// Doubles per control point at most: three coordinates plus a weight. It sizes every stack buffer
// of the evaluators.
constexpr int kMaxStride = 4;

Ov3dmPoint operator+(Ov3dmPoint a, Ov3dmPoint b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Ov3dmPoint operator-(Ov3dmPoint a, Ov3dmPoint b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Ov3dmPoint operator*(double s, Ov3dmPoint a)
{
    return {s * a.x, s * a.y, s * a.z};
}
double Dot(Ov3dmPoint a, Ov3dmPoint b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Ov3dmPoint Cross(Ov3dmPoint a, Ov3dmPoint b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(Ov3dmPoint a)
{
    return std::sqrt(Dot(a, a));
}

// Scales v to unit length unless it already is (within the format's tolerance).
Ov3dmPoint Unitize(Ov3dmPoint v)
{
    // A zero vector is returned unchanged. A vector already within kSqrtEps of unit length is also
    // left as is, so unitizing twice does not drift.
    const double len = Length(v);
    if (len > 0 && std::fabs(len - 1.0) > kSqrtEps)
        return (1.0 / len) * v;
    return v;
}

bool CoordsCoincide(double a, double b)
{
    const double d = std::fabs(a - b);
    // Example: 1e-11 and 0 differ by less than kZeroTol and coincide. 1 and 1 + 1e-9 fail both the
    // absolute and the relative test.
    return d <= kZeroTol || d <= (std::fabs(a) + std::fabs(b)) * kRelTol;
}

// Two points of dim coordinates (plus a weight when rational) are the same point.
bool Coincident(int dim, bool rational, const double* a, const double* b)
{
    // Rational points are compared by position, each coordinate divided by its own weight. Two
    // zero weights compare the raw coordinates. A single zero weight never coincides.
    double wa = 1, wb = 1;
    if (rational) {
        wa = a[dim];
        wb = b[dim];
        if (wa == 0 || wb == 0) {
            if (wa != 0 || wb != 0)
                return false;
            wa = wb = 1;
        }
    }
    for (int i = 0; i < dim; ++i)
        if (!CoordsCoincide(a[i] / wa, b[i] / wb))
            return false;
    return true;
}

bool Coincident(Ov3dmPoint a, Ov3dmPoint b)
{
    const double pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
    return Coincident(3, false, pa, pb);
}

// Point comparison used to match two rows of control points: positions equal
// after dividing by the weights.
bool SamePoint(int dim, bool rational, const double* a, const double* b)
{
    // Unlike Coincident, a zero weight here just leaves its point unscaled and is not rejected.
    // The per-coordinate test max(relative, kZeroTol) is the same as CoordsCoincide's.
    double fa = 1, fb = 1;
    if (rational) {
        if (a[dim] != 0)
            fa = 1 / a[dim];
        if (b[dim] != 0)
            fb = 1 / b[dim];
    }
    for (int i = 0; i < dim; ++i) {
        const double x = fa * a[i], y = fb * b[i];
        if (std::fabs(x - y) > std::max((std::fabs(x) + std::fabs(y)) * kRelTol, kZeroTol))
            return false;
    }
    return true;
}

// Matches the order limit of Ov3dmKnots::HasConsistentSizes, so q and rows below always hold order
// points.
constexpr int kMaxOrder = 64;

// de Boor on span s of one direction: cv(r) gives control point s + r
// (stride doubles, homogeneous); the result goes to out. Plain arrays keep
// this inner loop cheap in every build type.
template <class CvAt> void DeBoor(const Ov3dmKnots& k, int span, double t, int stride, CvAt cv, double* out)
{
    // q takes a copy of the order control points of the span. The blending then overwrites the
    // copy in place and never touches cvs. Callers pass a span from SpanIndex, at most count -
    // order, so span + d ≤ count - 1 stays in range.
    const int d = k.order - 1;
    double q[kMaxOrder * kMaxStride];
    for (int r = 0; r <= d; ++r) {
        const double* p = cv(span + r);
        for (int c = 0; c < stride; ++c)
            q[r * stride + c] = p[c];
    }
    const double* kn = k.knots.data();
    // r runs downward so that row r - 1 still holds the previous pass's value when row r is
    // overwritten. Each pass j leaves d - j + 1 live rows.
    for (int j = 1; j <= d; ++j)
        for (int r = d; r >= j; --r) {
            // The knot array has order + count - 2 entries, without the two end knots of the
            // textbook layout, hence the -1 offsets. For order 3, span 0, j = 1, r = 2: a0 =
            // kn[1], a1 = kn[3].
            const double a0 = kn[span + r - 1], a1 = kn[span + r + d - j];
            const double alpha = (t - a0) / (a1 - a0);
            double* qr = q + r * stride;
            const double* qp = qr - stride;
            for (int c = 0; c < stride; ++c)
                qr[c] = (1 - alpha) * qp[c] + alpha * qr[c];
        }
    // After d passes the point at t is in row d.
    for (int c = 0; c < stride; ++c)
        out[c] = q[d * stride + c];
}

Ov3dmPoint ToPoint(const double* h, int dim, bool rational)
{
    // A zero weight leaves the coordinates unscaled. Coordinates beyond dim become 0, so a 2D
    // curve yields points with z = 0.
    const double w = rational ? h[dim] : 1.0;
    const double iw = w != 0 ? 1 / w : 1;
    Ov3dmPoint p;
    p.x = dim > 0 ? h[0] * iw : 0;
    p.y = dim > 1 ? h[1] * iw : 0;
    p.z = dim > 2 ? h[2] * iw : 0;
    return p;
}

// Generic closed test: the ends meet and the curve is not a back-and-forth.
bool GenericClosed(const Ov3dmCurve& c)
{
    // Curves of dimension 0 or 1 are never closed.
    if (c.Dimension() < 2)
        return false;
    const Ov3dmInterval d = c.Domain();
    Ov3dmPoint a, p, b, e;
    // The start is evaluated from above and the end from below. A knot or break at a domain end
    // then uses the span inside the domain.
    if (!c.Evaluate(d.t0, 1, a) || !c.Evaluate(d.t1, -1, p))
        return false;
    if (!Coincident(a, p))
        return false;
    // Both samples at one and two thirds must differ from both ends. A curve that sits at its end
    // point at those samples, such as a collapsed one, is not closed.
    if (!c.Evaluate(d.ParameterAt(1.0 / 3.0), 0, b) || !c.Evaluate(d.ParameterAt(2.0 / 3.0), 0, e))
        return false;
    return !Coincident(a, b) && !Coincident(a, e) && !Coincident(p, b) && !Coincident(p, e);
}

// Span index with order 2 over increasing breakpoints (from above).
size_t SegmentIndex(const std::vector<double>& b, double t)
{
    // The last i in 0 … size-2 with b[i] <= t (0 below the first value); a
    // plain bisection, which stays in range even for values out of order.
    size_t lo = 0, hi = b.size() - 2;
    // Callers ensure b has at least two entries, otherwise hi would wrap. Example: b = {0, 1, 1}
    // and t = 1. The bisection lands on 1, whose segment [1, 1] is empty, so the loop below steps
    // back to 0.
    while (lo < hi) {
        // mid rounds up, so lo = mid always advances and the loop ends even when hi = lo + 1.
        const size_t mid = lo + (hi - lo + 1) / 2;
        if (b[mid] <= t)
            lo = mid;
        else
            hi = mid - 1;
    }
    size_t i = lo;
    while (i > 0 && b[i] == b[i + 1])
        --i;
    return i;
}

} // namespace

double Ov3dmInterval::ParameterAt(double x) const
{
    // A degenerate interval returns t0 for any x. Otherwise it interpolates linearly: x = 0.5 on
    // [2, 6] gives 4.
    return t0 == t1 ? t0 : (1 - x) * t0 + x * t1;
}

double Ov3dmInterval::NormalizedParameterAt(double t) const
{
    if (t0 == t1)
        return t0;
    // The end maps to exactly 1, so ParameterAt of another interval returns that interval's end
    // without rounding.
    if (t == t1)
        return 1.0;
    return (t - t0) / (t1 - t0);
}

// map holds -1 for unused vertices, then 0 once a kept face uses them, then the new index. A face
// with any of its four indices out of range is dropped whole.
void Ov3dmMesh::CullUnusedVertices()
{
    const size_t n = vertices.size();
    std::vector<int32_t> map(n, -1);
    std::vector<Ov3dmMeshFace> kept;
    kept.reserve(faces.size());
    for (const Ov3dmMeshFace& f : faces) {
        bool ok = true;
        for (int c = 0; c < 4; ++c)
            ok = ok && f.vi[c] >= 0 && static_cast<size_t>(f.vi[c]) < n;
        if (!ok)
            continue;
        kept.push_back(f);
        for (int c = 0; c < 4; ++c)
            map[static_cast<size_t>(f.vi[c])] = 0;
    }
    // New indices follow the old order. Since to ≤ i, copying forward overwrites only entries
    // already moved. Per-vertex arrays are compacted only when they hold exactly one entry per
    // vertex; others are left as they are.
    int32_t next = 0;
    for (size_t i = 0; i < n; ++i)
        if (map[i] == 0) {
            map[i] = next;
            const auto to = static_cast<size_t>(next++);
            vertices[to] = vertices[i];
            if (normals.size() == n)
                normals[to] = normals[i];
            if (textureCoordinates.size() == n)
                textureCoordinates[to] = textureCoordinates[i];
            if (surfaceParameters.size() == n)
                surfaceParameters[to] = surfaceParameters[i];
        }
    const auto used = static_cast<size_t>(next);
    if (normals.size() == n)
        normals.resize(used);
    if (textureCoordinates.size() == n)
        textureCoordinates.resize(used);
    if (surfaceParameters.size() == n)
        surfaceParameters.resize(used);
    vertices.resize(used);
    // Every index of a kept face was marked, so its map entry is a valid new index.
    for (Ov3dmMeshFace& f : kept)
        for (int c = 0; c < 4; ++c)
            f.vi[c] = map[static_cast<size_t>(f.vi[c])];
    faces = std::move(kept);
}

bool Ov3dmCurve::IsClosed() const
{
    return GenericClosed(*this);
}

bool Ov3dmKnots::HasConsistentSizes() const
{
    // The knot vector holds order + count - 2 values, for example 6 knots for a cubic (order 4)
    // with 4 control points. Order is capped at the evaluators' buffer size.
    return order >= 2 && count >= order && order <= 64 &&
        knots.size() == static_cast<size_t>(order) + static_cast<size_t>(count) - 2;
}

bool Ov3dmKnots::IsValid() const
{
    if (!HasConsistentSizes())
        return false;
    for (size_t i = 0; i < knots.size(); ++i) {
        if (!std::isfinite(knots[i]))
            return false;
        if (i > 0 && knots[i] < knots[i - 1])
            return false;
    }
    // knots[order - 2] and knots[count - 1] bound the domain, which must not be empty.
    return knots[static_cast<size_t>(order - 2)] < knots[static_cast<size_t>(count - 1)];
}

int Ov3dmKnots::SpanCount() const
{
    const int d = Degree();
    int spans = 0;
    // Counts the strict increases from knots[d - 1] through knots[count - 1]. Example: order 4,
    // count 6, knots {0,0,0,1,1,2,2,2}. Only the steps at i = 3 and i = 5 increase, giving 2
    // spans.
    for (int i = d; i <= count - 1; ++i)
        if (knots[i] > knots[i - 1])
            ++spans;
    return spans;
}

bool Ov3dmKnots::GetSpanVector(std::vector<double>& spans) const
{
    spans.clear();
    const int d = Degree();
    // Starts with the domain start, then adds the right end of each non-empty span, so there are
    // SpanCount() + 1 values: {0, 1, 2} for the example above. It fails when the domain is empty.
    spans.push_back(knots[d - 1]);
    for (int i = d; i <= count - 1; ++i)
        if (knots[i] > knots[i - 1])
            spans.push_back(knots[i]);
    return spans.size() > 1;
}

Ov3dmInterval Ov3dmKnots::Domain() const
{
    const int d = Degree();
    return {knots[d - 1], knots[count - 1]};
}

bool Ov3dmKnots::ClampedStart() const
{
    // The first degree knots are equal. With sorted knots, comparing the first with the (d-1)-th
    // suffices. For order 2 this is always true.
    return knots[0] == knots[Degree() - 1];
}
bool Ov3dmKnots::ClampedEnd() const
{
    // knots[count + d - 2] is the last knot, so the end is clamped when the last d knots are
    // equal.
    return knots[count - 1] == knots[count + Degree() - 2];
}

bool Ov3dmKnots::IsPeriodicKnots() const
{
    const int p = order, n = count;
    if (p == 2)
        return false;
    // Too few control points to wrap. Up to cubic, p + 2 are required, above that 2p - 2.
    if (p <= 4 ? n < p + 2 : n < 2 * p - 2)
        return false;
    const double* k = knots.data();
    // The spacing tolerance scales with the larger of the domain length and the width of the
    // leading knots k[p-3] … k[p-1].
    const double tol = kSqrtEps * std::max(std::fabs(k[p - 1] - k[p - 3]), std::fabs(k[n - 1] - k[p - 2]));
    // The 2(p - 2) leading knot gaps must match the gaps starting at n - p + 1. For order 4 and
    // count 7 this compares k[1]-k[0] with k[5]-k[4], up to k[4]-k[3] with k[8]-k[7].
    for (int i = 0; i < 2 * (p - 2); ++i) {
        const int j = n - p + 1 + i;
        if (std::fabs((k[i + 1] - k[i]) - (k[j + 1] - k[j])) > tol)
            return false;
    }
    return true;
}

int Ov3dmKnots::SpanIndex(double t, int side) const
{
    const int d = Degree();
    // Span s covers knots[s + d - 1] … knots[s + d], and last is the final valid span. Every span
    // index passed to DeBoor therefore stays in range.
    const int last = count - order;
    // The largest s in 0 … last with knots[s + d - 1] <= t (0 below the
    // domain); a plain bisection, which stays in range even for knots out of order.
    int s = 0, hi = last;
    while (s < hi) {
        const int mid = s + (hi - s + 1) / 2;
        if (knots[mid + d - 1] <= t)
            s = mid;
        else
            hi = mid - 1;
    }
    // From below (side < 0), a t exactly at a span start moves to the span ending there. Example:
    // order 2, knots {0, 1, 2}, t = 1 gives 0 from below and 1 otherwise.
    if (side < 0)
        while (s > 0 && knots[s + d - 1] == t)
            --s;
    // Empty spans (equal knots) are stepped back over, so the chosen span has nonzero width
    // whenever one exists to its left.
    while (s > 0 && knots[s + d - 1] == knots[s + d])
        --s;
    return s;
}

bool Ov3dmNurbsCurve::HasConsistentSizes() const
{
    // cvs holds count points of dimension doubles each, plus a trailing weight when rational.
    return dimension >= 1 && dimension <= 3 && knots.HasConsistentSizes() &&
        cvs.size() == static_cast<size_t>(knots.count) * static_cast<size_t>(dimension + (rational ? 1 : 0));
}

bool Ov3dmNurbsCurve::IsValid() const
{
    return HasConsistentSizes() && knots.IsValid();
}

bool Ov3dmNurbsCurve::GetSpanVector(std::vector<double>& spans) const
{
    spans.clear();
    return IsValid() && knots.GetSpanVector(spans);
}

Ov3dmInterval Ov3dmNurbsCurve::Domain() const
{
    // Inconsistent sizes give an empty interval rather than reading the knots out of range.
    return HasConsistentSizes() ? knots.Domain() : Ov3dmInterval {};
}

bool Ov3dmNurbsCurve::IsPeriodic() const
{
    if (!IsValid() || !knots.IsPeriodicKnots())
        return false;
    const int stride = dimension + (rational ? 1 : 0);
    const int p = knots.order, n = knots.count;
    // The last p - 1 control points must coincide with the first p - 1. For order 4 and count 7
    // the pairs are (2, 6), (1, 5), (0, 4).
    for (int i0 = p - 2, i1 = n - 1; i0 >= 0; --i0, --i1)
        if (!Coincident(dimension, rational, &cvs[static_cast<size_t>(i0) * static_cast<size_t>(stride)],
                        &cvs[static_cast<size_t>(i1) * static_cast<size_t>(stride)]))
            return false;
    return true;
}

bool Ov3dmNurbsCurve::IsClosed() const
{
    // Fewer than four control points are never closed. A periodic curve is closed without the end
    // tests.
    if (!IsValid() || knots.count < 4)
        return false;
    return IsPeriodic() || GenericClosed(*this);
}

bool Ov3dmNurbsCurve::Evaluate(double t, int side, Ov3dmPoint& point) const
{
    // Only sizes are checked, not knot values. Evaluation still runs with unsorted or repeated
    // knots because SpanIndex stays in range.
    if (!HasConsistentSizes())
        return false;
    const int stride = dimension + (rational ? 1 : 0);
    double h[kMaxStride];
    DeBoor(
        knots, knots.SpanIndex(t, side), t, stride,
        [&](int i) { return &cvs[static_cast<size_t>(i) * static_cast<size_t>(stride)]; }, h);
    point = ToPoint(h, dimension, rational);
    return true;
}

bool Ov3dmLineCurve::GetSpanVector(std::vector<double>& spans) const
{
    spans = {t.t0, t.t1};
    return t.IsIncreasing();
}

bool Ov3dmLineCurve::Evaluate(double u, int, Ov3dmPoint& point) const
{
    if (!t.IsIncreasing())
        return false;
    // The end parameter maps to exactly 1. Parameters outside the domain extrapolate along the
    // line.
    const double lambda = u == t.t1 ? 1.0 : (u - t.t0) / (t.t1 - t.t0);
    // Interpolating from the nearer end keeps both end points exact. Example: domain [0, 2], u =
    // 1.5 gives lambda 0.75 and to + 0.25 (from - to).
    point = lambda < 0.5 ? from + lambda * (to - from) : to + (1 - lambda) * (from - to);
    return true;
}

bool Ov3dmArcCurve::GetSpanVector(std::vector<double>& spans) const
{
    spans = {t.t0, t.t1};
    return t.IsIncreasing();
}

bool Ov3dmArcCurve::IsClosed() const
{
    // The sweep's magnitude must be within kZeroTol of a full turn. Its direction and the domain
    // do not matter.
    return std::fabs(std::fabs(angle.t1 - angle.t0) - 2 * kPi) <= kZeroTol;
}

bool Ov3dmArcCurve::Evaluate(double u, int, Ov3dmPoint& point) const
{
    if (!t.IsIncreasing())
        return false;
    // u's fraction of the domain t selects the same fraction of the angle interval.
    const double phi = angle.ParameterAt(t.NormalizedParameterAt(u));
    double c = std::cos(phi), s = std::sin(phi);
    // A cosine or sine that is nearly zero is snapped, with the other set to ±1. Quarter-turn
    // points then land exactly on the plane's axes.
    if (std::fabs(c) <= 5.51091059616309e-16) {
        c = 0;
        s = s < 0 ? -1 : 1;
    } else if (std::fabs(s) <= 4.898587196589413e-16) {
        s = 0;
        c = c < 0 ? -1 : 1;
    }
    point = plane.origin + (radius * c) * plane.xaxis + (radius * s) * plane.yaxis;
    return true;
}

int Ov3dmPolylineCurve::SpanCount() const
{
    // One span per segment between consecutive points, and 0 for an empty polyline.
    return points.empty() ? 0 : static_cast<int>(points.size()) - 1;
}

bool Ov3dmPolylineCurve::GetSpanVector(std::vector<double>& spans) const
{
    // The stored parameters are returned unchecked. Any non-empty polyline reports success.
    spans = parameters;
    return !points.empty();
}

Ov3dmInterval Ov3dmPolylineCurve::Domain() const
{
    // Parameters must match the points one to one and increase from first to last, otherwise the
    // domain is empty.
    if (points.size() >= 2 && parameters.size() == points.size() && parameters.front() < parameters.back())
        return {parameters.front(), parameters.back()};
    return {};
}

bool Ov3dmPolylineCurve::IsClosed() const
{
    // At least four points are needed, the ends must coincide, and some interior point must lie
    // away from both ends.
    if (points.size() < 4 || !Coincident(points.front(), points.back()))
        return false;
    for (size_t i = 1; i + 1 < points.size(); ++i)
        if (!Coincident(points[i], points.front()) && !Coincident(points[i], points.back()))
            return true;
    return false;
}

bool Ov3dmPolylineCurve::Evaluate(double u, int, Ov3dmPoint& point) const
{
    if (points.size() < 2 || parameters.size() != points.size())
        return false;
    const size_t i = SegmentIndex(parameters, u);
    const double a = parameters[i], b = parameters[i + 1];
    if (!(a < b))
        return false;
    // Example: parameters {0, 1, 3} and u = 2 select segment 1 with a = 1 and b = 3. lambda 0.5
    // gives the midpoint of points 1 and 2.
    const double lambda = u == b ? 1.0 : (u - a) / (b - a);
    point = (1 - lambda) * points[i] + lambda * points[i + 1];
    return true;
}

int Ov3dmPolyCurve::Dimension() const
{
    // The largest dimension among non-null segments, and 0 if there are none.
    int dim = 0;
    for (const auto& s : segments)
        if (s)
            dim = std::max(dim, s->Dimension());
    return dim;
}

int Ov3dmPolyCurve::Degree() const
{
    // The breaks must number one more than the segments. A null segment or one with no degree
    // makes the whole degree 0.
    if (segments.empty() || breaks.size() != segments.size() + 1)
        return 0;
    int degree = 0;
    for (const auto& s : segments) {
        if (!s || s->Degree() <= 0)
            return 0;
        degree = std::max(degree, s->Degree());
    }
    return degree;
}

int Ov3dmPolyCurve::SpanCount() const
{
    if (segments.empty() || breaks.size() != segments.size() + 1)
        return 0;
    int spans = 0;
    for (const auto& s : segments) {
        // Any segment without spans, or a null one, makes the total 0. This also guards
        // GetSpanVector against null segments.
        const int n = s ? s->SpanCount() : 0;
        if (n <= 0)
            return 0;
        spans += n;
    }
    return spans;
}

bool Ov3dmPolyCurve::GetSpanVector(std::vector<double>& spans) const
{
    spans.clear();
    if (SpanCount() <= 0)
        return false;
    std::vector<double> v;
    for (size_t i = 0; i < segments.size(); ++i) {
        // Each segment's span values are mapped from its own domain onto its break interval.
        if (!segments[i]->GetSpanVector(v) || v.size() < 2)
            return false;
        const Ov3dmInterval seg {v.front(), v.back()};
        const Ov3dmInterval at {breaks[i], breaks[i + 1]};
        // A break interval equal to the segment's span range, in either order, leaves the values
        // untouched. Example: a segment on [0, 1] between breaks 1 and 3 has {0, 1} mapped to {1,
        // 3}.
        if (std::min(at.t0, at.t1) != seg.t0 || std::max(at.t0, at.t1) != seg.t1)
            for (double& x : v)
                x = at.ParameterAt(seg.NormalizedParameterAt(x));
        // The previous segment's last value and this segment's first both stand for the shared
        // break. One is dropped, so breaks {0, 1, 3} give {0, 1, 3}.
        if (!spans.empty())
            spans.pop_back();
        spans.insert(spans.end(), v.begin(), v.end());
    }
    return true;
}

Ov3dmInterval Ov3dmPolyCurve::Domain() const
{
    if (!segments.empty() && breaks.size() == segments.size() + 1 && breaks.front() < breaks.back())
        return {breaks.front(), breaks.back()};
    return {};
}

bool Ov3dmPolyCurve::IsPeriodic() const
{
    // Only a single periodic segment makes the poly curve periodic.
    return segments.size() == 1 && segments[0] && segments[0]->IsPeriodic();
}

bool Ov3dmPolyCurve::IsClosed() const
{
    if (segments.empty() || breaks.size() != segments.size() + 1)
        return false;
    for (const auto& s : segments)
        if (!s)
            return false;
    // A single segment answers for itself. Several segments must pass the generic test and meet at
    // every joint.
    if (segments.size() == 1)
        return segments[0]->IsClosed();
    if (!GenericClosed(*this))
        return false;
    for (size_t i = 0; i + 1 < segments.size(); ++i) {
        Ov3dmPoint e, b;
        if (!segments[i]->Evaluate(segments[i]->Domain().t1, -1, e) ||
            !segments[i + 1]->Evaluate(segments[i + 1]->Domain().t0, 1, b))
            return false;
        if (Coincident(e, b))
            continue;
        // Without an arc beside the joint, gapAllowed stays -1, so any joint that does not
        // coincide fails. Next to an arc the gap may be radius × sweep × 1e-10, at least kZeroTol.
        // For radius 100 and sweep π that is about 3.1e-8.
        double gapAllowed = -1;
        for (const Ov3dmCurve* c : {segments[i].get(), segments[i + 1].get()})
            if (const auto* arc = dynamic_cast<const Ov3dmArcCurve*>(c))
                gapAllowed =
                    std::max({gapAllowed, kZeroTol, arc->radius * std::fabs(arc->angle.t1 - arc->angle.t0) * 1e-10});
        if (Length(e - b) > gapAllowed)
            return false;
    }
    return true;
}

bool Ov3dmPolyCurve::Evaluate(double u, int side, Ov3dmPoint& point) const
{
    if (segments.empty() || breaks.size() != segments.size() + 1)
        return false;
    // The segment is picked from above. From below, a u exactly on a break moves to the segment
    // ending there.
    size_t i = SegmentIndex(breaks, u);
    if (side < 0)
        while (i > 0 && breaks[i] == u)
            --i;
    const Ov3dmCurve* seg = segments[i].get();
    if (!seg)
        return false;
    const Ov3dmInterval d = seg->Domain();
    const double s0 = std::min(d.t0, d.t1), s1 = std::max(d.t0, d.t1);
    if (s0 == s1)
        return false;
    const double ti = breaks[i], tj = breaks[i + 1];
    // When the segment's domain equals its break interval, u is passed through unchanged.
    if (s0 == ti && s1 == tj)
        return seg->Evaluate(u, side, point);
    double v;
    // For a break interval too short to divide by, u goes to the nearer end of the segment's
    // domain.
    if (std::fabs(tj - ti) < kZeroTol + 2.220446049250313e-16 * std::fabs(ti)) {
        v = std::fabs(u - ti) <= std::fabs(u - tj) ? s0 : s1;
    } else {
        double alpha = (u - ti) / (tj - ti), beta = (tj - u) / (tj - ti);
        // Snapping alpha and beta makes the interval ends map exactly onto s0 and s1. Example:
        // breaks [1, 3], segment domain [0, 1], u = 2 gives v = 0.5.
        if (beta == 0 || alpha == 1) {
            alpha = 1;
            beta = 0;
        } else if (beta == 1 || alpha == 0) {
            alpha = 0;
            beta = 1;
        }
        v = beta * s0 + alpha * s1;
    }
    return seg->Evaluate(v, side, point);
}

void Ov3dmPolyCurve::RemoveFuzz()
{
    const size_t s = segments.size();
    if (s == 0 || breaks.size() != s + 1)
        return;
    for (const auto& seg : segments)
        if (!seg)
            return;
    // An interior break snaps to the previous segment's domain end only under four conditions.
    // That end must equal the next segment's start, and the break must lie inside both domains. It
    // must also be within kSqrtEps of the shorter domain length. Example: domains [0, 1] and [1,
    // 2] move break 1 + 1e-9 to 1.
    for (size_t i = 1; i < s; ++i) {
        const Ov3dmInterval a = segments[i - 1]->Domain(), b = segments[i]->Domain();
        const double e = a.t1;
        if (breaks[i] != e && e == b.t0 && a.t0 < breaks[i] && breaks[i] < b.t1 &&
            std::fabs(breaks[i] - e) <= std::min(a.t1 - a.t0, b.t1 - b.t0) * kSqrtEps)
            breaks[i] = e;
    }
    const Ov3dmInterval last = segments[s - 1]->Domain();
    // The last break snaps to the last segment's end under the same relative tolerance. The first
    // break is never changed.
    if (breaks[s] != last.t1 && std::fabs(breaks[s] - last.t1) <= (last.t1 - last.t0) * kSqrtEps && breaks[s] > last.t0)
        breaks[s] = last.t1;
}

bool Ov3dmNurbsSurface::HasConsistentSizes() const
{
    if (dimension < 1 || dimension > 3 || !knots[0].HasConsistentSizes() || !knots[1].HasConsistentSizes())
        return false;
    // The product is taken in 64 bits so that large counts cannot overflow before the comparison.
    const uint64_t n = static_cast<uint64_t>(knots[0].count) * static_cast<uint64_t>(knots[1].count);
    return cvs.size() == n * static_cast<uint64_t>(Stride());
}

bool Ov3dmNurbsSurface::IsValid() const
{
    return HasConsistentSizes() && knots[0].IsValid() && knots[1].IsValid();
}

const double* Ov3dmNurbsSurface::Cv(int i, int j) const
{
    // The layout is row-major with the direction-0 index outer: point (i, j) starts at (i × count1
    // + j) × stride. There is no bounds check; callers keep i < count0 and j < count1.
    return &cvs[(static_cast<size_t>(i) * static_cast<size_t>(knots[1].count) + static_cast<size_t>(j)) *
                static_cast<size_t>(Stride())];
}

bool Ov3dmNurbsSurface::GetSpanVector(int dir, std::vector<double>& spans) const
{
    spans.clear();
    // dir & 1 folds any direction onto 0 or 1, here and in the other per-direction accessors.
    return IsValid() && knots[dir & 1].GetSpanVector(spans);
}

Ov3dmInterval Ov3dmNurbsSurface::Domain(int dir) const
{
    return HasConsistentSizes() ? knots[dir & 1].Domain() : Ov3dmInterval {};
}

bool Ov3dmNurbsSurface::IsPeriodic(int dir) const
{
    if (!IsValid() || !knots[dir & 1].IsPeriodicKnots())
        return false;
    const int p = knots[dir & 1].order, n = knots[dir & 1].count;
    // Only the first row (other index 0) is compared.
    for (int i0 = p - 2, i1 = n - 1; i0 >= 0; --i0, --i1) {
        const double* a = dir == 0 ? Cv(i0, 0) : Cv(0, i0);
        const double* b = dir == 0 ? Cv(i1, 0) : Cv(0, i1);
        if (!Coincident(dimension, rational, a, b))
            return false;
    }
    return true;
}

bool Ov3dmNurbsSurface::IsClosed(int dir) const
{
    if (!IsValid())
        return false;
    const Ov3dmKnots& k = knots[dir & 1];
    // In a direction that is not clamped at both ends, closed means periodic.
    if (!(k.ClampedStart() && k.ClampedEnd()))
        return IsPeriodic(dir);
    const int n0 = knots[0].count, n1 = knots[1].count;
    if (dir == 0) {
        // Both corner pairs must coincide, then every row's pair of boundary points must match.
        // For dir 0 that is Cv(0, j) against Cv(n0 - 1, j) for each j.
        if (!Coincident(dimension, rational, Cv(0, 0), Cv(n0 - 1, 0)) ||
            !Coincident(dimension, rational, Cv(0, n1 - 1), Cv(n0 - 1, n1 - 1)))
            return false;
        for (int j = 0; j < n1; ++j)
            if (!SamePoint(dimension, rational, Cv(0, j), Cv(n0 - 1, j)))
                return false;
    } else {
        if (!Coincident(dimension, rational, Cv(0, 0), Cv(0, n1 - 1)) ||
            !Coincident(dimension, rational, Cv(n0 - 1, 0), Cv(n0 - 1, n1 - 1)))
            return false;
        for (int i = 0; i < n0; ++i)
            if (!SamePoint(dimension, rational, Cv(i, 0), Cv(i, n1 - 1)))
                return false;
    }
    return true;
}

bool Ov3dmNurbsSurface::IsSingular(int side) const
{
    if (!IsValid())
        return false;
    const int n0 = knots[0].count, n1 = knots[1].count;
    // An edge is collapsed when its two end points and every consecutive pair of points along it
    // coincide.
    const auto allCoincident = [&](bool alongDir0, int fixed) {
        const int n = alongDir0 ? n0 : n1;
        const auto at = [&](int k) { return alongDir0 ? Cv(k, fixed) : Cv(fixed, k); };
        if (n < 2 || !Coincident(dimension, rational, at(0), at(n - 1)))
            return false;
        for (int k = 0; k + 1 < n; ++k)
            if (!Coincident(dimension, rational, at(k), at(k + 1)))
                return false;
        return true;
    };
    // Side 0 is the edge j = 0, side 1 is i = n0 - 1, side 2 is j = n1 - 1 and side 3 is i = 0.
    // Each also needs the knots across that edge clamped at the matching end.
    switch (side) {
    case 0:
        return knots[1].ClampedStart() && allCoincident(true, 0);
    case 1:
        return knots[0].ClampedEnd() && allCoincident(false, n0 - 1);
    case 2:
        return knots[1].ClampedEnd() && allCoincident(true, n1 - 1);
    case 3:
        return knots[0].ClampedStart() && allCoincident(false, 0);
    default:
        return false;
    }
}

bool Ov3dmNurbsSurface::Evaluate(double s, double t, Ov3dmPoint& point) const
{
    // Sizes suffice here: with any knot values every index stays in range.
    if (!HasConsistentSizes())
        return false;
    const int stride = Stride();
    // Spans are taken from above, as with side 0 for curves.
    const int span0 = knots[0].SpanIndex(s, 0), span1 = knots[1].SpanIndex(t, 0);
    const int d0 = knots[0].order - 1;
    const double* base = cvs.data();
    const size_t rowStride = static_cast<size_t>(knots[1].count) * static_cast<size_t>(stride);
    double rows[kMaxOrder * kMaxStride];
    // The first stage evaluates each of the d0 + 1 rows of span0 along direction 1 at t. rows then
    // holds one point per row.
    for (int r = 0; r <= d0; ++r) {
        const double* row = base + static_cast<size_t>(span0 + r) * rowStride;
        DeBoor(
            knots[1], span1, t, stride,
            [&](int j) { return row + static_cast<size_t>(j) * static_cast<size_t>(stride); }, rows + r * stride);
    }
    double h[kMaxStride];
    DeBoor(
        knots[0], span0, s, stride, [&](int i) { return rows + (i - span0) * stride; }, h);
    point = ToPoint(h, dimension, rational);
    return true;
}

bool Ov3dmPlaneSurface::GetSpanVector(int dir, std::vector<double>& spans) const
{
    const Ov3dmInterval d = domain[dir & 1];
    // Returns the domain's end points in sorted order, but reports success only for an increasing
    // domain.
    spans = {std::min(d.t0, d.t1), std::max(d.t0, d.t1)};
    return d.IsIncreasing();
}

bool Ov3dmPlaneSurface::Evaluate(double s, double t, Ov3dmPoint& point) const
{
    // Domain parameters are remapped linearly onto the extents when the two differ. The point is
    // then origin + s·xaxis + t·yaxis, with the axes used as stored.
    if (!(extents[0] == domain[0]))
        s = extents[0].ParameterAt(domain[0].NormalizedParameterAt(s));
    if (!(extents[1] == domain[1]))
        t = extents[1].ParameterAt(domain[1].NormalizedParameterAt(t));
    point = plane.origin + s * plane.xaxis + t * plane.yaxis;
    return true;
}

namespace {

int AngleSpanCount(const Ov3dmInterval& angle, const Ov3dmInterval& t)
{
    if (!t.IsIncreasing())
        return 0;
    const double delta = std::fabs(angle.t1 - angle.t0);
    const double a = (0.5 + kSqrtEps) * kPi;
    // Up to a quarter turn (with kSqrtEps slack) gives 1 span, up to a half turn 2 spans, and more
    // gives 4. Example: 3π/2 gives 4. A domain that is not increasing gives 0.
    return delta <= a ? 1 : delta <= 2 * a ? 2 : 4;
}

// Closest point to p on the infinite line through from and to.
Ov3dmPoint ClosestOnLine(Ov3dmPoint from, Ov3dmPoint to, Ov3dmPoint p)
{
    const Ov3dmPoint d = to - from;
    const double dd = Dot(d, d);
    double lambda = 0;
    if (dd > 0)
        lambda = Length(p - from) <= Length(p - to) ? Dot(p - from, d) / dd : 1 + Dot(p - to, d) / dd;
    // Interpolates from the nearer end, as the line curve does.
    return lambda < 0.5 ? from + lambda * d : to + (1 - lambda) * (from - to);
}

} // namespace

int Ov3dmRevSurface::Degree(int dir) const
{
    // The direction for which AngleDir holds is the revolution: degree 2. The other direction
    // follows the curve.
    if (AngleDir(dir))
        return 2;
    return curve ? curve->Degree() : 0;
}

int Ov3dmRevSurface::SpanCount(int dir) const
{
    if (AngleDir(dir))
        return AngleSpanCount(angle, t);
    return curve ? curve->SpanCount() : 0;
}

bool Ov3dmRevSurface::GetSpanVector(int dir, std::vector<double>& spans) const
{
    spans.clear();
    if (!AngleDir(dir))
        return curve && curve->GetSpanVector(spans);
    const int n = AngleSpanCount(angle, t);
    if (n == 0)
        return false;
    spans.push_back(t.t0);
    // The angle domain t is split into n equal parts. Example: n = 4 on [0, 1] gives {0, 0.25,
    // 0.5, 0.75, 1}.
    for (int i = 1; i < n; ++i)
        spans.push_back(t.ParameterAt(static_cast<double>(i) / n));
    spans.push_back(t.t1);
    return true;
}

Ov3dmInterval Ov3dmRevSurface::Domain(int dir) const
{
    if (AngleDir(dir))
        return t;
    return curve ? curve->Domain() : Ov3dmInterval {};
}

bool Ov3dmRevSurface::IsClosed(int dir) const
{
    // A sweep of at least a full turn, less kZeroTol, is closed. IsPeriodic uses the same test.
    if (AngleDir(dir))
        return angle.t1 - angle.t0 >= 2 * kPi - kZeroTol;
    return curve && curve->IsClosed();
}

bool Ov3dmRevSurface::IsPeriodic(int dir) const
{
    if (AngleDir(dir))
        return angle.t1 - angle.t0 >= 2 * kPi - kZeroTol;
    return curve && curve->IsPeriodic();
}

bool Ov3dmRevSurface::IsSingular(int side) const
{
    if (!curve)
        return false;
    if (transposed)
        side = 3 - side; // 0↔3, 1↔2
    // Only sides 0 and 2, at the curve's two ends, can collapse: the end point must lie on the
    // axis line.
    if (side != 0 && side != 2)
        return false;
    const Ov3dmInterval d = curve->Domain();
    Ov3dmPoint p;
    if (!curve->Evaluate(side == 0 ? d.t0 : d.t1, 0, p))
        return false;
    return Coincident(p, ClosestOnLine(axisFrom, axisTo, p));
}

bool Ov3dmRevSurface::Evaluate(double s, double u, Ov3dmPoint& point) const
{
    if (!curve)
        return false;
    if (transposed)
        std::swap(s, u);
    // s is taken as an angle directly unless t differs from angle and is not degenerate. Example:
    // t = [0, 1], angle = [0, 2π], s = 0.25 gives phi = π/2.
    const double phi = (!(t == angle) && t.t0 != t.t1) ? angle.ParameterAt(t.NormalizedParameterAt(s)) : s;
    Ov3dmPoint c;
    if (!curve->Evaluate(u, 0, c))
        return false;
    const Ov3dmPoint axis = axisTo - axisFrom;
    const double len = Length(axis);
    // A zero-length axis has no direction, so evaluation fails.
    if (!(len > 0))
        return false;
    const Ov3dmPoint z = (1 / len) * axis;
    const Ov3dmPoint v = c - axisFrom;
    // Rodrigues' rotation of v by phi about the unit axis z.
    const double cs = std::cos(phi), sn = std::sin(phi);
    const Ov3dmPoint r = cs * v + sn * Cross(z, v) + ((1 - cs) * Dot(z, v)) * z;
    point = axisFrom + r;
    return true;
}

int Ov3dmSumSurface::Degree(int dir) const
{
    // Each direction of the sum surface delegates to curves[dir & 1]. A null curve gives degree 0,
    // no spans, an empty domain, or false.
    return curves[dir & 1] ? curves[dir & 1]->Degree() : 0;
}
int Ov3dmSumSurface::SpanCount(int dir) const
{
    return curves[dir & 1] ? curves[dir & 1]->SpanCount() : 0;
}

bool Ov3dmSumSurface::GetSpanVector(int dir, std::vector<double>& spans) const
{
    spans.clear();
    return curves[dir & 1] && curves[dir & 1]->GetSpanVector(spans);
}

Ov3dmInterval Ov3dmSumSurface::Domain(int dir) const
{
    return curves[dir & 1] ? curves[dir & 1]->Domain() : Ov3dmInterval {};
}

bool Ov3dmSumSurface::IsClosed(int dir) const
{
    return curves[dir & 1] && curves[dir & 1]->IsClosed();
}
bool Ov3dmSumSurface::IsPeriodic(int dir) const
{
    return curves[dir & 1] && curves[dir & 1]->IsPeriodic();
}

bool Ov3dmSumSurface::Evaluate(double s, double t, Ov3dmPoint& point) const
{
    // The point is basepoint + curves[0](s) + curves[1](t). Both curves are evaluated from above
    // and must share a dimension.
    if (!curves[0] || !curves[1] || curves[0]->Dimension() != curves[1]->Dimension())
        return false;
    Ov3dmPoint a, b;
    if (!curves[0]->Evaluate(s, 1, a) || !curves[1]->Evaluate(t, 1, b))
        return false;
    point = basepoint + a + b;
    return true;
}

int Ov3dmExtrusion::Degree(int dir) const
{
    // The path direction is a straight segment: degree 1 with one span.
    if (PathDir(dir))
        return 1;
    return profile ? profile->Degree() : 0;
}

int Ov3dmExtrusion::SpanCount(int dir) const
{
    if (PathDir(dir))
        return 1;
    return profile ? profile->SpanCount() : 0;
}

bool Ov3dmExtrusion::GetSpanVector(int dir, std::vector<double>& spans) const
{
    spans.clear();
    if (!PathDir(dir))
        return profile && profile->GetSpanVector(spans);
    spans = {pathDomain.t0, pathDomain.t1};
    return pathDomain.IsIncreasing();
}

Ov3dmInterval Ov3dmExtrusion::Domain(int dir) const
{
    if (PathDir(dir))
        return pathDomain;
    return profile ? profile->Domain() : Ov3dmInterval {};
}

bool Ov3dmExtrusion::IsClosed(int dir) const
{
    // The path direction is never closed or periodic.
    return !PathDir(dir) && profile && profile->IsClosed();
}
bool Ov3dmExtrusion::IsPeriodic(int dir) const
{
    return !PathDir(dir) && profile && profile->IsPeriodic();
}

namespace {

// Snaps an angle's (sin, cos) pair onto the axes where rounding left it close.
void CleanSinCos(double& sn, double& cs)
{
    constexpr double eps = 2.220446049250313e-16;
    // A pair close to an axis snaps onto it exactly. Otherwise a pair further than kSqrtEps from
    // unit length is renormalized, and the final check snaps values within eps of 0 or 1.
    if (std::fabs(sn) >= 1 - kSqrtEps && std::fabs(cs) <= kSqrtEps) {
        sn = sn < 0 ? -1 : 1;
        cs = 0;
        return;
    }
    if (std::fabs(cs) >= 1 - kSqrtEps && std::fabs(sn) <= kSqrtEps) {
        cs = cs < 0 ? -1 : 1;
        sn = 0;
        return;
    }
    if (std::fabs(sn * sn + cs * cs - 1) > kSqrtEps) {
        const double len = std::sqrt(sn * sn + cs * cs);
        if (len > 0) {
            sn /= len;
            cs /= len;
        }
    }
    if (std::fabs(cs) > 1 - eps || std::fabs(sn) < eps) {
        cs = cs < 0 ? -1 : 1;
        sn = 0;
    } else if (std::fabs(sn) > 1 - eps || std::fabs(cs) < eps) {
        sn = sn < 0 ? -1 : 1;
        cs = 0;
    }
}

} // namespace

bool Ov3dmExtrusion::Evaluate(double s, double v, Ov3dmPoint& point) const
{
    if (!profile)
        return false;
    double u = s;
    if (transposed)
        std::swap(u, v);
    Ov3dmPoint pp;
    // Only the profile point's x and y are used; its z is replaced below.
    if (!profile->Evaluate(u, 0, pp))
        return false;
    // l1 is v's fraction along the path domain, used to blend the two end sections linearly.
    const double l1 = pathDomain.NormalizedParameterAt(v), l0 = 1 - l1;
    const Ov3dmPoint dir = pathTo - pathFrom;
    const double dirLen = Length(dir);
    if (!(dirLen > 0))
        return false;
    const Ov3dmPoint T = (1 / dirLen) * dir;
    const Ov3dmPoint U = Unitize(up);
    // The frame is T along the path, U for up, and X = U × T. The profile's x maps to X, y to U
    // and z to T.
    const Ov3dmPoint X = Unitize(Cross(U, T));
    Ov3dmPoint result;
    for (int e = 0; e < 2; ++e) {
        const double te = e == 0 ? t.t0 : t.t1;
        // t.t0 and t.t1 are fractions of the path segment, measured from the nearer end so that 0
        // and 1 give pathFrom and pathTo exactly.
        const Ov3dmPoint P = te < 0.5 ? pathFrom + te * dir : pathTo + (1 - te) * (pathFrom - pathTo);
        double x = pp.x, y = pp.y, z = 0;
        Ov3dmPoint N = hasMiter[e] ? Unitize(miter[e]) : Ov3dmPoint {};
        // A miter applies only when its unit vector has z above 1/64 and survived unitizing at
        // unit length. Otherwise the section stays flat at z = 0.
        if (hasMiter[e] && N.z > 1.0 / 64 && std::fabs(Length(N) - 1) <= kSqrtEps) {
            double cs = N.z;
            // A = z × N, scaled to unit length. Rotating the z axis about A by the angle with
            // cosine N.z turns it onto N, and sn = |A| is that angle's sine. When N is exactly +z,
            // sn is 0, A stays zero and the rotation below changes nothing.
            Ov3dmPoint A {-N.y, N.x, 0};
            double sn = Length(A);
            if (sn > 0)
                A = (1 / sn) * A;
            // sx and sy scale the profile's component along (A.y, -A.x), the direction of N's xy
            // part, by 1/cs and leave the component along A. Example: cs = 0.5 doubles it.
            const double c = 1 - 1 / cs;
            const double sx = (1 - c * A.y * A.y) * x + c * A.x * A.y * y;
            const double sy = c * A.x * A.y * x + (1 - c * A.x * A.x) * y;
            CleanSinCos(sn, cs);
            // Rotation of (sx, sy, 0) by the angle about the unit axis A.
            const Ov3dmPoint q {sx, sy, 0};
            const Ov3dmPoint r = cs * q + sn * Cross(A, q) + ((1 - cs) * Dot(A, q)) * A;
            x = r.x;
            y = r.y;
            z = r.z;
        }
        // The local point goes into the world frame at the section's path point. Each end's
        // section is weighted by l0 or l1.
        const Ov3dmPoint M = P + x * X + y * U + z * T;
        result = result + (e == 0 ? l0 : l1) * M;
    }
    point = result;
    return true;
}

const Ov3dmSurface* Ov3dmBrep::FaceSurface(size_t face) const
{
    // Returns null for a face out of range, or one whose surface index is negative or out of
    // range.
    if (face >= faceSurface.size())
        return nullptr;
    const int si = faceSurface[face];
    if (si < 0 || static_cast<size_t>(si) >= surfaces.size())
        return nullptr;
    return surfaces[static_cast<size_t>(si)].get();
}
