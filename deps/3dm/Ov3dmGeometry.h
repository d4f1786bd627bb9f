// SPDX-License-Identifier: MIT
// The geometry of a 3DM model that the mesh filer uses: meshes, curves and
// surfaces with the evaluation queries a tessellator asks (degree, spans, span
// vector, closed, periodic, singular sides, points), and b-reps as lists of
// faces over surfaces. Everything else in a model is an Ov3dmOtherGeometry.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct Ov3dmPoint
{
    double x = 0, y = 0, z = 0;
};

struct Ov3dmInterval
{
    double t0 = 0, t1 = 0;
    // (1 - x)·t0 + x·t1; t0 when the interval is a single value.
    double ParameterAt(double x) const;
    // 1 at t1, else (t - t0)/(t1 - t0); t0 itself for a single value.
    double NormalizedParameterAt(double t) const;
    bool IsIncreasing() const { return t0 < t1; }
    bool operator==(const Ov3dmInterval&) const = default;
};

class Ov3dmGeometry
{
public:
    virtual ~Ov3dmGeometry() = default;
};

// Everything the filer does not read: points, annotations, lights, …
class Ov3dmOtherGeometry : public Ov3dmGeometry
{};

struct Ov3dmMeshFace
{
    int32_t vi[4] = {0, 0, 0, 0};
    // A quad has distinct corners 2 and 3; a triangle repeats corner 2.
    bool IsQuad() const { return vi[2] != vi[3]; }
};

struct Ov3dmFloatPoint
{
    float x = 0, y = 0, z = 0;
};

// A polygon mesh of triangles and quads with single-precision vertices. The
// optional per-vertex lists are either empty or as long as the vertex list.
class Ov3dmMesh : public Ov3dmGeometry
{
public:
    std::vector<Ov3dmFloatPoint> vertices;
    std::vector<Ov3dmMeshFace> faces;
    std::vector<Ov3dmFloatPoint> normals;
    std::vector<std::array<float, 2>> textureCoordinates;
    std::vector<std::array<double, 2>> surfaceParameters;
    Ov3dmInterval surfaceDomain[2] = {{0, 1}, {0, 1}};
    Ov3dmInterval packedTextureDomain[2] = {{0, 1}, {0, 1}};
    bool packedTextureRotate = false;

    // Removes vertices no face uses (with their per-vertex values) and renumbers
    // the faces. Faces with a corner out of range are removed first.
    void CullUnusedVertices();
};

class Ov3dmCurve : public Ov3dmGeometry
{
public:
    virtual int Dimension() const { return 3; }
    virtual int Degree() const = 0;
    virtual int SpanCount() const = 0;
    // SpanCount + 1 increasing values; false when there is no span.
    virtual bool GetSpanVector(std::vector<double>& spans) const = 0;
    virtual Ov3dmInterval Domain() const = 0;
    virtual bool IsClosed() const;
    virtual bool IsPeriodic() const { return false; }
    // side: 0 or +1 evaluate from above, -1 from below; ±2 also snap a parameter
    // within 1e-10 of a span's end onto that end.
    virtual bool Evaluate(double t, int side, Ov3dmPoint& point) const = 0;
};

class Ov3dmSurface : public Ov3dmGeometry
{
public:
    virtual int Degree(int dir) const = 0;
    virtual int SpanCount(int dir) const = 0;
    virtual bool GetSpanVector(int dir, std::vector<double>& spans) const = 0;
    virtual Ov3dmInterval Domain(int dir) const = 0;
    virtual bool IsClosed(int dir) const = 0;
    virtual bool IsPeriodic(int dir) const = 0;
    // Sides: 0 south (t minimum), 1 east (s maximum), 2 north (t maximum), 3 west.
    virtual bool IsSingular(int side) const = 0;
    virtual bool Evaluate(double s, double t, Ov3dmPoint& point) const = 0;
};

// One direction of a NURBS: order p = degree + 1, n control points and the
// n + p - 2 knots of the format.
struct Ov3dmKnots
{
    int order = 0;
    int count = 0;
    std::vector<double> knots;

    bool IsValid() const; // sizes agree, knots finite and non-decreasing, a span exists
    // The sizes alone agree (enough for evaluation to stay within the arrays).
    bool HasConsistentSizes() const;
    int Degree() const { return order >= 2 ? order - 1 : 0; }
    int SpanCount() const;
    bool GetSpanVector(std::vector<double>& spans) const;
    Ov3dmInterval Domain() const;
    bool ClampedStart() const;
    bool ClampedEnd() const;
    bool IsPeriodicKnots() const;
    // Index s (0 … count - order) of the span that evaluates t from above.
    int SpanIndex(double t, int side) const;
};

class Ov3dmNurbsCurve : public Ov3dmCurve
{
public:
    int dimension = 3;
    bool rational = false;
    Ov3dmKnots knots;
    std::vector<double> cvs; // count × (dimension + rational), homogeneous

    bool IsValid() const;
    bool HasConsistentSizes() const;
    int Dimension() const override { return dimension; }
    int Degree() const override { return IsValid() ? knots.Degree() : 0; }
    int SpanCount() const override { return IsValid() ? knots.SpanCount() : 0; }
    bool GetSpanVector(std::vector<double>& spans) const override;
    Ov3dmInterval Domain() const override;
    bool IsClosed() const override;
    bool IsPeriodic() const override;
    bool Evaluate(double t, int side, Ov3dmPoint& point) const override;
};

class Ov3dmLineCurve : public Ov3dmCurve
{
public:
    Ov3dmPoint from, to;
    Ov3dmInterval t;
    int dimension = 3;
    int Dimension() const override { return dimension; }
    int Degree() const override { return 1; }
    int SpanCount() const override { return 1; }
    bool GetSpanVector(std::vector<double>& spans) const override;
    Ov3dmInterval Domain() const override { return t; }
    bool IsClosed() const override { return false; }
    bool Evaluate(double u, int side, Ov3dmPoint& point) const override;
};

struct Ov3dmPlane
{
    Ov3dmPoint origin, xaxis, yaxis, zaxis;
};

class Ov3dmArcCurve : public Ov3dmCurve
{
public:
    Ov3dmPlane plane;
    double radius = 0;
    Ov3dmInterval angle;
    Ov3dmInterval t;
    int dimension = 3;
    int Dimension() const override { return dimension; }
    int Degree() const override { return 2; }
    int SpanCount() const override { return 1; }
    bool GetSpanVector(std::vector<double>& spans) const override;
    Ov3dmInterval Domain() const override { return t; }
    bool IsClosed() const override;
    bool IsPeriodic() const override { return IsClosed(); }
    bool Evaluate(double u, int side, Ov3dmPoint& point) const override;
};

class Ov3dmPolylineCurve : public Ov3dmCurve
{
public:
    std::vector<Ov3dmPoint> points;
    std::vector<double> parameters;
    int dimension = 3;
    int Dimension() const override { return dimension; }
    int Degree() const override { return 1; }
    int SpanCount() const override;
    bool GetSpanVector(std::vector<double>& spans) const override;
    Ov3dmInterval Domain() const override;
    bool IsClosed() const override;
    bool Evaluate(double u, int side, Ov3dmPoint& point) const override;
};

class Ov3dmPolyCurve : public Ov3dmCurve
{
public:
    std::vector<std::unique_ptr<Ov3dmCurve>> segments; // a null entry is a segment that failed to read
    std::vector<double> breaks; // segments + 1 values
    int Dimension() const override;
    int Degree() const override;
    int SpanCount() const override;
    bool GetSpanVector(std::vector<double>& spans) const override;
    Ov3dmInterval Domain() const override;
    bool IsClosed() const override;
    bool IsPeriodic() const override;
    bool Evaluate(double u, int side, Ov3dmPoint& point) const override;
    // Snaps the breakpoints onto the segments' own domain ends where they differ
    // by rounding only.
    void RemoveFuzz();
};

class Ov3dmNurbsSurface : public Ov3dmSurface
{
public:
    int dimension = 3;
    bool rational = false;
    Ov3dmKnots knots[2];
    std::vector<double> cvs; // count0 × count1 × (dimension + rational), direction 0 outer

    bool IsValid() const;
    bool HasConsistentSizes() const;
    const double* Cv(int i, int j) const;
    int Stride() const { return dimension + (rational ? 1 : 0); }
    int Degree(int dir) const override { return IsValid() ? knots[dir].Degree() : 0; }
    int SpanCount(int dir) const override { return IsValid() ? knots[dir].SpanCount() : 0; }
    bool GetSpanVector(int dir, std::vector<double>& spans) const override;
    Ov3dmInterval Domain(int dir) const override;
    bool IsClosed(int dir) const override;
    bool IsPeriodic(int dir) const override;
    bool IsSingular(int side) const override;
    bool Evaluate(double s, double t, Ov3dmPoint& point) const override;
};

class Ov3dmPlaneSurface : public Ov3dmSurface
{
public:
    Ov3dmPlane plane;
    Ov3dmInterval domain[2];
    Ov3dmInterval extents[2];
    int Degree(int) const override { return 1; }
    int SpanCount(int) const override { return 1; }
    bool GetSpanVector(int dir, std::vector<double>& spans) const override;
    Ov3dmInterval Domain(int dir) const override { return domain[dir & 1]; }
    bool IsClosed(int) const override { return false; }
    bool IsPeriodic(int) const override { return false; }
    bool IsSingular(int) const override { return false; }
    bool Evaluate(double s, double t, Ov3dmPoint& point) const override;
};

// A profile curve revolved about an axis; direction 0 is the angle unless
// transposed.
class Ov3dmRevSurface : public Ov3dmSurface
{
public:
    Ov3dmPoint axisFrom, axisTo;
    Ov3dmInterval angle;
    Ov3dmInterval t;
    bool transposed = false;
    std::unique_ptr<Ov3dmCurve> curve;

    int Degree(int dir) const override;
    int SpanCount(int dir) const override;
    bool GetSpanVector(int dir, std::vector<double>& spans) const override;
    Ov3dmInterval Domain(int dir) const override;
    bool IsClosed(int dir) const override;
    bool IsPeriodic(int dir) const override;
    bool IsSingular(int side) const override;
    bool Evaluate(double s, double t, Ov3dmPoint& point) const override;

private:
    bool AngleDir(int dir) const { return (dir == 0) != transposed; }
};

class Ov3dmSumSurface : public Ov3dmSurface
{
public:
    Ov3dmPoint basepoint;
    std::unique_ptr<Ov3dmCurve> curves[2];

    int Degree(int dir) const override;
    int SpanCount(int dir) const override;
    bool GetSpanVector(int dir, std::vector<double>& spans) const override;
    Ov3dmInterval Domain(int dir) const override;
    bool IsClosed(int dir) const override;
    bool IsPeriodic(int dir) const override;
    bool IsSingular(int) const override { return false; }
    bool Evaluate(double s, double t, Ov3dmPoint& point) const override;
};

// A planar profile swept along a line, with optional mitred ends.
class Ov3dmExtrusion : public Ov3dmSurface
{
public:
    std::unique_ptr<Ov3dmCurve> profile;
    Ov3dmPoint pathFrom, pathTo;
    Ov3dmInterval t {0, 1};
    Ov3dmPoint up;
    bool hasMiter[2] = {false, false};
    Ov3dmPoint miter[2];
    Ov3dmInterval pathDomain {0, 1};
    bool transposed = false;

    int Degree(int dir) const override;
    int SpanCount(int dir) const override;
    bool GetSpanVector(int dir, std::vector<double>& spans) const override;
    Ov3dmInterval Domain(int dir) const override;
    bool IsClosed(int dir) const override;
    bool IsPeriodic(int dir) const override;
    bool IsSingular(int) const override { return false; }
    bool Evaluate(double s, double t, Ov3dmPoint& point) const override;

private:
    bool PathDir(int dir) const { return (dir == 1) != transposed; }
};

// A b-rep as the filer sees it: its surfaces and, per face, the index of the
// surface the face lies on (trims are not kept).
class Ov3dmBrep : public Ov3dmGeometry
{
public:
    std::vector<std::shared_ptr<Ov3dmSurface>> surfaces; // entries may be null
    std::vector<int> faceSurface;

    // The face's whole surface, or null when its index is out of range or empty.
    const Ov3dmSurface* FaceSurface(size_t face) const;
};
