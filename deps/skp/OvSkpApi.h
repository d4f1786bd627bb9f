// SPDX-License-Identifier: MIT
// The SketchUp interface Quillet is written against: a scene to read (entity
// providers with faces, groups and component instances, transforms, layers,
// loops and polygon meshes) and a document to write (layers, groups, named
// groups and faces).
//
// Reading calls return a result code, below 0 for a failure, and hand objects
// back through out-parameters; objects are shared, so holding a pointer keeps a
// reference. Writing calls report failures by throwing OvSkpException.
//
// Two implementations exist: an in-memory scene and document (OvSkpMemory.h,
// for tests; any call can be made to fail) and the platform backend that Quillet
// ships with (GetSkpReaderApplication / GetSkpWriterApplication).
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using OvSkpResult = int32_t;
inline constexpr OvSkpResult kOvSkpOk = 0;
inline constexpr OvSkpResult kOvSkpFail = static_cast<OvSkpResult>(0x80004005u);
inline bool OvSkpFailed(OvSkpResult result)
{
    return result < 0;
}

struct OvSkpPoint
{
    double x = 0, y = 0, z = 0;
};

// ---- reading ----------------------------------------------------------------

template <typename T> class IOvSkpCollection
{
public:
    virtual ~IOvSkpCollection() = default;
    virtual OvSkpResult Count(int32_t& count) const = 0;
    // Items 0 to Count - 1.
    virtual OvSkpResult Item(int32_t index, std::shared_ptr<T>& item) const = 0;
};

class IOvSkpLayer
{
public:
    virtual ~IOvSkpLayer() = default;
    virtual OvSkpResult Name(std::string& name) const = 0;
};

class IOvSkpElementAttributes
{
public:
    virtual ~IOvSkpElementAttributes() = default;
    virtual OvSkpResult HasMaterial(int32_t& flag) const = 0;
    virtual OvSkpResult Material() const = 0;
    // The element's layer; a null layer when it has none.
    virtual OvSkpResult Layer(std::shared_ptr<IOvSkpLayer>& layer) const = 0;
};

class IOvSkpElement
{
public:
    virtual ~IOvSkpElement() = default;
    virtual OvSkpResult Attributes(std::shared_ptr<IOvSkpElementAttributes>& attributes) const = 0;
};

class IOvSkpFace;
class IOvSkpGroup;
class IOvSkpInstance;

// One level of a scene: the document's top level, a component definition or
// the contents of a group.
class IOvSkpEntityProvider
{
public:
    virtual ~IOvSkpEntityProvider() = default;
    virtual OvSkpResult Faces(std::shared_ptr<IOvSkpCollection<IOvSkpFace>>& faces) const = 0;
    virtual OvSkpResult Groups(std::shared_ptr<IOvSkpCollection<IOvSkpGroup>>& groups) const = 0;
    virtual OvSkpResult Instances(std::shared_ptr<IOvSkpCollection<IOvSkpInstance>>& instances) const = 0;
};

// A transform as 16 doubles: points are row vectors multiplied from the left,
// the translation is elements 12, 13 and 14, and element 15 the homogeneous w.
using OvSkpMatrix = double[16];

class IOvSkpInstance : public IOvSkpElement
{
public:
    virtual OvSkpResult Definition(std::shared_ptr<IOvSkpEntityProvider>& definition) const = 0;
    virtual OvSkpResult Transform(OvSkpMatrix& matrix) const = 0;
};

class IOvSkpGroup : public IOvSkpElement
{
public:
    virtual OvSkpResult Contents(std::shared_ptr<IOvSkpEntityProvider>& contents) const = 0;
    virtual OvSkpResult Transform(OvSkpMatrix& matrix) const = 0;
};

class IOvSkpVertex
{
public:
    virtual ~IOvSkpVertex() = default;
    virtual OvSkpResult Position(OvSkpPoint& point) const = 0;
};

class IOvSkpLoop
{
public:
    virtual ~IOvSkpLoop() = default;
    // The loop's vertices in boundary order.
    virtual OvSkpResult Vertices(std::shared_ptr<IOvSkpCollection<IOvSkpVertex>>& vertices) const = 0;
};

// A face cut into polygons, holes respected. Polygons and corners count from 1.
class IOvSkpPolygonMesh
{
public:
    virtual ~IOvSkpPolygonMesh() = default;
    virtual OvSkpResult PolygonCount(int32_t& count) const = 0;
    virtual OvSkpResult CornerCount(int32_t polygon, int32_t& count) const = 0;
    virtual OvSkpResult CornerPoint(int32_t polygon, int32_t corner, OvSkpPoint& point) const = 0;
};

class IOvSkpFace : public IOvSkpElement
{
public:
    // 0 for a face to convert.
    virtual OvSkpResult Flag(int32_t& flag) const = 0;
    // The outer loop first, then one loop per hole.
    virtual OvSkpResult Loops(std::shared_ptr<IOvSkpCollection<IOvSkpLoop>>& loops) const = 0;
    virtual OvSkpResult PolygonMesh(std::shared_ptr<IOvSkpPolygonMesh>& mesh) const = 0;
};

class IOvSkpDocument
{
public:
    virtual ~IOvSkpDocument() = default;
    virtual OvSkpResult EntityProvider(std::shared_ptr<IOvSkpEntityProvider>& provider) const = 0;
};

class IOvSkpReaderApplication
{
public:
    virtual ~IOvSkpReaderApplication() = default;
    // A failure for a file that cannot be opened or read.
    virtual OvSkpResult Open(const std::string& path, std::shared_ptr<IOvSkpDocument>& document) = 0;
};

// ---- writing ----------------------------------------------------------------

class OvSkpException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class IOvSkpWriterLayer
{
public:
    virtual ~IOvSkpWriterLayer() = default;
};

class IOvSkpWriterLayers
{
public:
    virtual ~IOvSkpWriterLayers() = default;
    // The layer of that name, or null.
    virtual std::shared_ptr<IOvSkpWriterLayer> Find(const std::string& name) = 0;
    virtual std::shared_ptr<IOvSkpWriterLayer> Add(const std::string& name) = 0;
};

// One face to add: its outer loop as indices into the vertex array, its layer.
struct OvSkpFaceDescriptor
{
    std::vector<uint32_t> outerLoop;
    std::shared_ptr<IOvSkpWriterLayer> layer;
};

class IOvSkpWriterGroup;

class IOvSkpEntityContainer
{
public:
    virtual ~IOvSkpEntityContainer() = default;
    virtual std::shared_ptr<IOvSkpWriterGroup> AddGroup() = 0;
    // vertices holds x, y, z per vertex.
    virtual void AddFaces(const std::vector<double>& vertices, const std::vector<OvSkpFaceDescriptor>& faces) = 0;
};

class IOvSkpWriterGroup
{
public:
    virtual ~IOvSkpWriterGroup() = default;
    virtual void SetLayer(const std::shared_ptr<IOvSkpWriterLayer>& layer) = 0;
    virtual std::shared_ptr<IOvSkpEntityContainer> Entities() = 0;
    virtual void SetName(const std::string& name) = 0;
};

class IOvSkpWriterModel
{
public:
    virtual ~IOvSkpWriterModel() = default;
    virtual std::shared_ptr<IOvSkpWriterLayers> Layers() = 0;
    virtual std::shared_ptr<IOvSkpEntityContainer> Entities() = 0;
};

class IOvSkpWriterDocument
{
public:
    virtual ~IOvSkpWriterDocument() = default;
    virtual std::shared_ptr<IOvSkpWriterModel> Model() = 0;
    // Writes the document; the file exists afterwards.
    virtual void Save(const std::string& path) = 0;
};

class IOvSkpWriterApplication
{
public:
    virtual ~IOvSkpWriterApplication() = default;
    virtual std::shared_ptr<IOvSkpWriterDocument> NewDocument() = 0;
};

// ---- the platform backend ---------------------------------------------------

// The reading application of this platform.
OvSkpResult GetSkpReaderApplication(std::shared_ptr<IOvSkpReaderApplication>& application);
// The writing application of this platform; throws OvSkpException when there is none.
std::shared_ptr<IOvSkpWriterApplication> GetSkpWriterApplication();
// False when this platform's applications refuse every file: no SketchUp file
// can be read or written here.
bool OvSkpPlatformHandlesFiles();
