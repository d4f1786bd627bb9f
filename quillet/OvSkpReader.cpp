// SPDX-License-Identifier: MIT
#include "OvSkpReader.h"

#include <cmath>

namespace {

// A failed scene call, carried through every open level of the walk.
struct SkpCallFailed
{
    OvSkpResult result;
};

void Check(OvSkpResult result)
{
    if (OvSkpFailed(result))
        throw SkpCallFailed {result};
}

template <typename T> std::shared_ptr<T> ItemOf(const IOvSkpCollection<T>& collection, int32_t index)
{
    std::shared_ptr<T> item;
    Check(collection.Item(index, item));
    if (!item)
        throw SkpCallFailed {kOvSkpFail};
    return item;
}

template <typename T> int32_t CountOf(const IOvSkpCollection<T>& collection)
{
    int32_t count = 0;
    Check(collection.Count(count));
    return count;
}

template <typename T> void CheckObject(OvSkpResult result, const std::shared_ptr<T>& object)
{
    Check(result);
    if (!object)
        throw SkpCallFailed {kOvSkpFail};
}

struct Vector
{
    double x, y, z;
};

Vector Sub(const OvSkpPoint& a, const OvSkpPoint& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vector Cross(const Vector& a, const Vector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// True when the polygon turns the same way at every corner (straight corners
// allowed), i.e. a fan from its first vertex covers it exactly.
bool IsConvex(const std::vector<OvSkpPoint>& loop)
{
    const size_t n = loop.size();
    if (n <= 3)
        return true;
    Vector normal {0, 0, 0}; // Newell's normal of the loop
    for (size_t i = 0; i < n; ++i) {
        const OvSkpPoint& p = loop[i];
        const OvSkpPoint& q = loop[(i + 1) % n];
        normal.x += (p.y - q.y) * (p.z + q.z);
        normal.y += (p.z - q.z) * (p.x + q.x);
        normal.z += (p.x - q.x) * (p.y + q.y);
    }
    const double normalLength = std::sqrt(Dot(normal, normal));
    if (normalLength == 0.0)
        return true; // degenerate: every fan triangle is refused anyway
    for (size_t i = 0; i < n; ++i) {
        const Vector turn = Cross(Sub(loop[(i + 1) % n], loop[i]), Sub(loop[(i + 2) % n], loop[(i + 1) % n]));
        if (Dot(turn, normal) < -1e-12 * normalLength * normalLength)
            return false;
    }
    return true;
}

} // namespace

OvSkpReader::OvSkpReader(std::string filePath, std::shared_ptr<IOvSkpReaderApplication> application)
    : path(std::move(filePath)), app(std::move(application))
{}

bool OvSkpReader::Read(OvMeshModel& target)
{
    model = &target;
    try {
        if (!app)
            CheckObject(GetSkpReaderApplication(app), app);
        std::shared_ptr<IOvSkpDocument> document;
        CheckObject(app->Open(path, document), document);
        // A document without a top level to walk is a failed read, not an empty one.
        std::shared_ptr<IOvSkpEntityProvider> topLevel;
        CheckObject(document->EntityProvider(topLevel), topLevel);
        return ReadEntities(*topLevel);
    } catch (const SkpCallFailed&) {
        return false;
    }
}

bool OvSkpReader::ReadEntities(const IOvSkpEntityProvider& provider)
{
    std::shared_ptr<IOvSkpCollection<IOvSkpInstance>> instances;
    CheckObject(provider.Instances(instances), instances);
    ReadNested(*instances, &IOvSkpInstance::Definition);

    std::shared_ptr<IOvSkpCollection<IOvSkpGroup>> groups;
    CheckObject(provider.Groups(groups), groups);
    ReadNested(*groups, &IOvSkpGroup::Contents);

    std::shared_ptr<IOvSkpCollection<IOvSkpFace>> faces;
    CheckObject(provider.Faces(faces), faces);
    for (int32_t i = 0, n = CountOf(*faces); i < n; ++i) {
        const auto face = ItemOf(*faces, i);
        int32_t flag = 0;
        Check(face->Flag(flag));
        if (flag != 0)
            continue;
        PushFace(*face);
        AddFace(*face);
        Pop();
    }
    return true;
}

// Each element of the collection (an instance with its definition, a group with
// its contents) is a level of its own.
template <typename Element>
void OvSkpReader::ReadNested(const IOvSkpCollection<Element>& elements,
                             OvSkpResult (Element::*inner)(std::shared_ptr<IOvSkpEntityProvider>&) const)
{
    for (int32_t i = 0, n = CountOf(elements); i < n; ++i) {
        const auto element = ItemOf(elements, i);
        std::shared_ptr<IOvSkpEntityProvider> contents;
        CheckObject(((*element).*inner)(contents), contents);
        PushElement(*element);
        ReadEntities(*contents);
        Pop();
    }
}

// Opens the level of an instance or a group: its transform combined with the
// enclosing one, and its layer.
template <typename Element> void OvSkpReader::PushElement(const Element& element)
{
    OvSkpMatrix values;
    Check(element.Transform(values));
    matrixStack.push_back(OvMatrix4d::Multiply(OvMatrix4d(values), CurrentTransform()));

    std::shared_ptr<IOvSkpElementAttributes> attributes;
    CheckObject(element.Attributes(attributes), attributes);
    int32_t hasMaterial = 0;
    Check(attributes->HasMaterial(hasMaterial));
    if (hasMaterial != 0)
        Check(attributes->Material()); // asked, but not used
    std::shared_ptr<IOvSkpLayer> layer;
    Check(attributes->Layer(layer));
    layerStack.push_back(std::move(layer));
}

// A face adds a level of its own: the enclosing transform and the face's layer.
void OvSkpReader::PushFace(const IOvSkpFace& face)
{
    matrixStack.push_back(CurrentTransform());
    std::shared_ptr<IOvSkpElementAttributes> attributes;
    CheckObject(face.Attributes(attributes), attributes);
    std::shared_ptr<IOvSkpLayer> layer;
    Check(attributes->Layer(layer));
    layerStack.push_back(std::move(layer));
}

void OvSkpReader::Pop()
{
    matrixStack.pop_back();
    layerStack.pop_back();
}

OvMatrix4d OvSkpReader::CurrentTransform() const
{
    return matrixStack.empty() ? OvMatrix4d() : matrixStack.back();
}

std::shared_ptr<IOvSkpLayer> OvSkpReader::CurrentLayer() const
{
    for (auto it = layerStack.rbegin(); it != layerStack.rend(); ++it)
        if (*it)
            return *it;
    return nullptr;
}

void OvSkpReader::AddFace(const IOvSkpFace& face)
{
    std::shared_ptr<IOvSkpCollection<IOvSkpLoop>> loops;
    CheckObject(face.Loops(loops), loops);
    const int32_t loopCount = CountOf(*loops);
    if (loopCount <= 0)
        return;
    if (loopCount == 1) {
        const auto loop = ItemOf(*loops, 0);
        std::shared_ptr<IOvSkpCollection<IOvSkpVertex>> vertices;
        CheckObject(loop->Vertices(vertices), vertices);
        std::vector<OvSkpPoint> points;
        for (int32_t i = 0, n = CountOf(*vertices); i < n; ++i) {
            OvSkpPoint p;
            Check(ItemOf(*vertices, i)->Position(p));
            points.push_back(p);
        }
        // A fan from the first vertex covers a convex face; a concave one would
        // get triangles outside it, so it is cut like a face with holes.
        if (IsConvex(points)) {
            AddFan(points);
            return;
        }
    }
    AddPolygonMesh(face);
}

void OvSkpReader::AddFan(const std::vector<OvSkpPoint>& loop)
{
    for (size_t i = 1; i + 1 < loop.size(); ++i)
        AddTriangle(loop[0], loop[i], loop[i + 1]);
}

// The face as the scene cuts it into polygons (holes respected), each polygon
// as a fan from its first corner.
void OvSkpReader::AddPolygonMesh(const IOvSkpFace& face)
{
    std::shared_ptr<IOvSkpPolygonMesh> mesh;
    CheckObject(face.PolygonMesh(mesh), mesh);
    int32_t polygonCount = 0;
    Check(mesh->PolygonCount(polygonCount));
    for (int32_t polygon = 1; polygon <= polygonCount; ++polygon) {
        int32_t cornerCount = 0;
        Check(mesh->CornerCount(polygon, cornerCount));
        for (int32_t k = 2; k < cornerCount; ++k) {
            OvSkpPoint a, b, c;
            Check(mesh->CornerPoint(polygon, 1, a));
            Check(mesh->CornerPoint(polygon, k, b));
            Check(mesh->CornerPoint(polygon, k + 1, c));
            AddTriangle(a, b, c);
        }
    }
}

void OvSkpReader::AddTriangle(OvSkpPoint a, OvSkpPoint b, OvSkpPoint c)
{
    const OvMatrix4d transform = CurrentTransform();
    for (OvSkpPoint* p : {&a, &b, &c})
        if (!transform.TransformPoint(p->x, p->y, p->z))
            throw SkpCallFailed {kOvSkpFail}; // w = 0: the scene gives no position
    // A mirroring transform turns the corner order; swap it back so that the
    // triangle keeps facing outward.
    if (transform.LinearDeterminant() < 0)
        std::swap(b, c);
    const auto toPoint = [](const OvSkpPoint& p) {
        return OvPoint3d {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
    };
    std::string groupName;
    if (const auto layer = CurrentLayer())
        layer->Name(groupName); // a layer without a name gives the empty group name
    const size_t facet = model->mesh.AddTriangle({{toPoint(a), toPoint(b), toPoint(c)}});
    if (facet != OvNoIndex)
        model->Group(groupName)->AddParentFacet(facet);
}
