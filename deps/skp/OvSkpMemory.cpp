// SPDX-License-Identifier: MIT
#include "OvSkpMemory.h"

#include <fstream>

// Every call logs its name, even one that later fails on a bad index. Only a call whose name
// matches `call` increments `seen`, so at most one call is made to fail: the one where `seen`
// reaches `occurrence`. For example, with `seen` at 0 and `occurrence` 2, the second matching call
// fails. The third does not, because `seen` has then passed `occurrence`.
bool OvSkpFailPlan::Fails(const std::string& name)
{
    log.push_back(name);
    return name == call && ++seen == occurrence;
}

namespace {

using Plan = std::shared_ptr<OvSkpFailPlan>;

// A read-side layer that holds only its name; no fail plan reaches it, so Name never fails.
class MemoryLayer : public IOvSkpLayer
{
public:
    explicit MemoryLayer(std::string layerName) : name(std::move(layerName)) {}
    OvSkpResult Name(std::string& out) const override
    {
        out = name;
        return kOvSkpOk;
    }

private:
    std::string name;
};

// Exposes stored objects of a concrete Element type through the Interface collection. `name`
// prefixes the call names, so a collection built with "Faces" reports "Faces.Count" and
// "Faces.Item" to the plan.
template <typename Interface, typename Element> class MemoryCollection : public IOvSkpCollection<Interface>
{
public:
    MemoryCollection(Plan failPlan, std::string callName, std::vector<std::shared_ptr<Element>> collectionItems)
        : plan(std::move(failPlan)), name(std::move(callName)), items(std::move(collectionItems))
    {}
    OvSkpResult Count(int32_t& count) const override
    {
        if (plan->Fails(name + ".Count"))
            return kOvSkpFail;
        count = static_cast<int32_t>(items.size());
        return kOvSkpOk;
    }
    OvSkpResult Item(int32_t index, std::shared_ptr<Interface>& item) const override
    {
        // The plan is consulted before the bounds check, so an out-of-range index is still logged
        // and still counts toward `occurrence` for "<name>.Item".
        if (plan->Fails(name + ".Item") || index < 0 || index >= static_cast<int32_t>(items.size()))
            return kOvSkpFail;
        item = items[static_cast<size_t>(index)];
        return kOvSkpOk;
    }

private:
    Plan plan;
    std::string name;
    std::vector<std::shared_ptr<Element>> items;
};

// `name` is the owner ("Face", "Group" or "Instance"), so one plan entry such as "Group.Layer"
// targets the attributes of every group alike.
class MemoryAttributes : public IOvSkpElementAttributes
{
public:
    MemoryAttributes(Plan failPlan, std::string owner, std::shared_ptr<IOvSkpLayer> elementLayer, bool material)
        : plan(std::move(failPlan)), name(std::move(owner)), layer(std::move(elementLayer)), hasMaterial(material)
    {}
    OvSkpResult HasMaterial(int32_t& flag) const override
    {
        if (plan->Fails(name + ".HasMaterial"))
            return kOvSkpFail;
        flag = hasMaterial ? 1 : 0;
        return kOvSkpOk;
    }
    // Returns nothing but success or an injected failure; there is no material data behind it.
    OvSkpResult Material() const override { return plan->Fails(name + ".Material") ? kOvSkpFail : kOvSkpOk; }
    OvSkpResult Layer(std::shared_ptr<IOvSkpLayer>& out) const override
    {
        if (plan->Fails(name + ".Layer"))
            return kOvSkpFail;
        // A null `layer` is handed out as is, which is how an element without a layer is modelled.
        out = layer;
        return kOvSkpOk;
    }

private:
    Plan plan;
    std::string name;
    std::shared_ptr<IOvSkpLayer> layer;
    bool hasMaterial;
};

// Builds a fresh attributes object on every successful call, all sharing the same plan and layer
// pointer.
OvSkpResult GetAttributes(const Plan& plan, const std::string& owner, const std::shared_ptr<IOvSkpLayer>& layer,
                          bool hasMaterial, std::shared_ptr<IOvSkpElementAttributes>& out)
{
    if (plan->Fails(owner + ".Attributes"))
        return kOvSkpFail;
    out = std::make_shared<MemoryAttributes>(plan, owner, layer, hasMaterial);
    return kOvSkpOk;
}

// Shared by groups and instances; the copy happens only when the plan lets `call` through, so `to`
// is untouched on failure.
OvSkpResult CopyMatrix(const Plan& plan, const std::string& call, const double (&from)[16], OvSkpMatrix& to)
{
    if (plan->Fails(call))
        return kOvSkpFail;
    for (int i = 0; i < 16; ++i)
        to[i] = from[i];
    return kOvSkpOk;
}

// All vertices share the call name "Vertex.Position", so `occurrence` counts positions across
// every loop and face read through this plan.
class MemoryVertex : public IOvSkpVertex
{
public:
    MemoryVertex(Plan failPlan, OvSkpPoint p) : plan(std::move(failPlan)), point(p) {}
    OvSkpResult Position(OvSkpPoint& out) const override
    {
        if (plan->Fails("Vertex.Position"))
            return kOvSkpFail;
        out = point;
        return kOvSkpOk;
    }

private:
    Plan plan;
    OvSkpPoint point;
};

class MemoryLoop : public IOvSkpLoop
{
public:
    MemoryLoop(Plan failPlan, std::vector<OvSkpPoint> loopPoints)
        : plan(std::move(failPlan)), points(std::move(loopPoints))
    {}
    // Builds new vertex objects from the stored points on each call, wrapped in a collection named
    // "Vertices".
    OvSkpResult Vertices(std::shared_ptr<IOvSkpCollection<IOvSkpVertex>>& out) const override
    {
        if (plan->Fails("Loop.Vertices"))
            return kOvSkpFail;
        std::vector<std::shared_ptr<MemoryVertex>> vertices;
        for (const OvSkpPoint& p : points)
            vertices.push_back(std::make_shared<MemoryVertex>(plan, p));
        out = std::make_shared<MemoryCollection<IOvSkpVertex, MemoryVertex>>(plan, "Vertices", std::move(vertices));
        return kOvSkpOk;
    }

private:
    Plan plan;
    std::vector<OvSkpPoint> points;
};

// Holds one point list per polygon and keeps the interface's 1-based numbering. Polygon p and
// corner c map to polygons[p - 1][c - 1]; for example, polygon 1, corner 3 reads polygons[0][2].
class MemoryPolygonMesh : public IOvSkpPolygonMesh
{
public:
    MemoryPolygonMesh(Plan failPlan, std::vector<std::vector<OvSkpPoint>> meshPolygons)
        : plan(std::move(failPlan)), polygons(std::move(meshPolygons))
    {}
    OvSkpResult PolygonCount(int32_t& count) const override
    {
        if (plan->Fails("PolygonMesh.PolygonCount"))
            return kOvSkpFail;
        count = static_cast<int32_t>(polygons.size());
        return kOvSkpOk;
    }
    OvSkpResult CornerCount(int32_t polygon, int32_t& count) const override
    {
        // Any polygon outside 1 to PolygonCount fails, including 0 and negatives, after the call
        // is logged.
        if (plan->Fails("PolygonMesh.CornerCount") || polygon < 1 || polygon > static_cast<int32_t>(polygons.size()))
            return kOvSkpFail;
        count = static_cast<int32_t>(polygons[static_cast<size_t>(polygon - 1)].size());
        return kOvSkpOk;
    }
    OvSkpResult CornerPoint(int32_t polygon, int32_t corner, OvSkpPoint& point) const override
    {
        if (plan->Fails("PolygonMesh.CornerPoint") || polygon < 1 || polygon > static_cast<int32_t>(polygons.size()))
            return kOvSkpFail;
        const auto& corners = polygons[static_cast<size_t>(polygon - 1)];
        // The corner range is checked against the chosen polygon's own size, so polygons of
        // different lengths are each bounded correctly.
        if (corner < 1 || corner > static_cast<int32_t>(corners.size()))
            return kOvSkpFail;
        point = corners[static_cast<size_t>(corner - 1)];
        return kOvSkpOk;
    }

private:
    Plan plan;
    std::vector<std::vector<OvSkpPoint>> polygons;
};

// Keeps its own copy of the face data taken at construction; later edits to the source entities do
// not reach an existing MemoryFace.
class MemoryFace : public IOvSkpFace
{
public:
    MemoryFace(Plan failPlan, const OvSkpMemoryFace& faceData) : plan(std::move(failPlan)), face(faceData) {}
    OvSkpResult Attributes(std::shared_ptr<IOvSkpElementAttributes>& out) const override
    {
        // Faces always report no material, whatever the face data holds.
        return GetAttributes(plan, "Face", face.layer, false, out);
    }
    OvSkpResult Flag(int32_t& flag) const override
    {
        if (plan->Fails("Face.Flag"))
            return kOvSkpFail;
        flag = face.flag;
        return kOvSkpOk;
    }
    OvSkpResult Loops(std::shared_ptr<IOvSkpCollection<IOvSkpLoop>>& out) const override
    {
        if (plan->Fails("Face.Loops"))
            return kOvSkpFail;
        // Each loop becomes a MemoryLoop in stored order, so the outer loop stays first if the
        // test data puts it first.
        std::vector<std::shared_ptr<MemoryLoop>> loops;
        for (const auto& loop : face.loops)
            loops.push_back(std::make_shared<MemoryLoop>(plan, loop));
        out = std::make_shared<MemoryCollection<IOvSkpLoop, MemoryLoop>>(plan, "Loops", std::move(loops));
        return kOvSkpOk;
    }
    OvSkpResult PolygonMesh(std::shared_ptr<IOvSkpPolygonMesh>& out) const override
    {
        if (plan->Fails("Face.PolygonMesh"))
            return kOvSkpFail;
        out = std::make_shared<MemoryPolygonMesh>(plan, face.polygons);
        return kOvSkpOk;
    }

private:
    Plan plan;
    OvSkpMemoryFace face;
};

class MemoryProvider;

// Copies the group description; its `contents` pointer is still shared with the source, so the
// nested entities themselves are not copied.
class MemoryGroup : public IOvSkpGroup
{
public:
    MemoryGroup(Plan failPlan, const OvSkpMemoryGroup& groupData) : plan(std::move(failPlan)), group(groupData) {}
    OvSkpResult Attributes(std::shared_ptr<IOvSkpElementAttributes>& out) const override
    {
        return GetAttributes(plan, "Group", group.layer, group.hasMaterial, out);
    }
    OvSkpResult Contents(std::shared_ptr<IOvSkpEntityProvider>& out) const override;
    OvSkpResult Transform(OvSkpMatrix& matrix) const override
    {
        return CopyMatrix(plan, "Group.Transform", group.matrix, matrix);
    }

private:
    Plan plan;
    OvSkpMemoryGroup group;
};

// Like MemoryGroup, but Definition plays the role of Contents and the call names start with
// "Instance".
class MemoryInstance : public IOvSkpInstance
{
public:
    MemoryInstance(Plan failPlan, const OvSkpMemoryInstance& instanceData)
        : plan(std::move(failPlan)), instance(instanceData)
    {}
    OvSkpResult Attributes(std::shared_ptr<IOvSkpElementAttributes>& out) const override
    {
        return GetAttributes(plan, "Instance", instance.layer, instance.hasMaterial, out);
    }
    OvSkpResult Definition(std::shared_ptr<IOvSkpEntityProvider>& out) const override;
    OvSkpResult Transform(OvSkpMatrix& matrix) const override
    {
        return CopyMatrix(plan, "Instance.Transform", instance.matrix, matrix);
    }

private:
    Plan plan;
    OvSkpMemoryInstance instance;
};

// Wraps one level of entities through a shared pointer. Each Faces, Groups or Instances call
// copies the current items into new wrappers, so a collection reflects the level as it was when
// that call was made.
class MemoryProvider : public IOvSkpEntityProvider
{
public:
    MemoryProvider(Plan failPlan, std::shared_ptr<OvSkpMemoryEntities> levelEntities)
        : plan(std::move(failPlan)), entities(std::move(levelEntities))
    {}
    OvSkpResult Faces(std::shared_ptr<IOvSkpCollection<IOvSkpFace>>& out) const override
    {
        if (plan->Fails("Provider.Faces"))
            return kOvSkpFail;
        std::vector<std::shared_ptr<MemoryFace>> items;
        for (const auto& face : entities->faces)
            items.push_back(std::make_shared<MemoryFace>(plan, face));
        out = std::make_shared<MemoryCollection<IOvSkpFace, MemoryFace>>(plan, "Faces", std::move(items));
        return kOvSkpOk;
    }
    OvSkpResult Groups(std::shared_ptr<IOvSkpCollection<IOvSkpGroup>>& out) const override
    {
        if (plan->Fails("Provider.Groups"))
            return kOvSkpFail;
        std::vector<std::shared_ptr<MemoryGroup>> items;
        for (const auto& group : entities->groups)
            items.push_back(std::make_shared<MemoryGroup>(plan, group));
        out = std::make_shared<MemoryCollection<IOvSkpGroup, MemoryGroup>>(plan, "Groups", std::move(items));
        return kOvSkpOk;
    }
    OvSkpResult Instances(std::shared_ptr<IOvSkpCollection<IOvSkpInstance>>& out) const override
    {
        if (plan->Fails("Provider.Instances"))
            return kOvSkpFail;
        std::vector<std::shared_ptr<MemoryInstance>> items;
        for (const auto& instance : entities->instances)
            items.push_back(std::make_shared<MemoryInstance>(plan, instance));
        out = std::make_shared<MemoryCollection<IOvSkpInstance, MemoryInstance>>(plan, "Instances", std::move(items));
        return kOvSkpOk;
    }

private:
    Plan plan;
    std::shared_ptr<OvSkpMemoryEntities> entities;
};

OvSkpResult MemoryGroup::Contents(std::shared_ptr<IOvSkpEntityProvider>& out) const
{
    if (plan->Fails("Group.Contents"))
        return kOvSkpFail;
    // A group without contents yields an empty level rather than a null provider, so callers can
    // walk it like any other.
    out = std::make_shared<MemoryProvider>(plan,
                                           group.contents ? group.contents : std::make_shared<OvSkpMemoryEntities>());
    return kOvSkpOk;
}

OvSkpResult MemoryInstance::Definition(std::shared_ptr<IOvSkpEntityProvider>& out) const
{
    if (plan->Fails("Instance.Definition"))
        return kOvSkpFail;
    // The same substitution as for groups: a null definition reads as a level with no faces,
    // groups or instances.
    out = std::make_shared<MemoryProvider>(
        plan, instance.definition ? instance.definition : std::make_shared<OvSkpMemoryEntities>());
    return kOvSkpOk;
}

// Shares its top-level entities with the reader's file map, so changes to those entities after
// Open appear in providers made later.
class MemoryDocument : public IOvSkpDocument
{
public:
    MemoryDocument(Plan failPlan, std::shared_ptr<OvSkpMemoryEntities> top)
        : plan(std::move(failPlan)), topLevel(std::move(top))
    {}
    OvSkpResult EntityProvider(std::shared_ptr<IOvSkpEntityProvider>& out) const override
    {
        if (plan->Fails("Document.EntityProvider"))
            return kOvSkpFail;
        out = std::make_shared<MemoryProvider>(plan, topLevel);
        return kOvSkpOk;
    }

private:
    Plan plan;
    std::shared_ptr<OvSkpMemoryEntities> topLevel;
};

// ---- writing ----

void Check(const Plan& plan, const std::string& call)
{
    // Turns an injected failure into the exception that writing calls use, with the message
    // "<call> failed".
    if (plan->Fails(call))
        throw OvSkpException(call + " failed");
}

// Only carries a name; layers are recorded in the written document as names, not as objects.
class WrittenLayer : public IOvSkpWriterLayer
{
public:
    explicit WrittenLayer(std::string layerName) : name(std::move(layerName)) {}
    std::string name;
};

// Gives the empty string for a null layer or one not made by WrittenLayers, so such a face or
// group is recorded with no layer name.
std::string LayerName(const std::shared_ptr<IOvSkpWriterLayer>& layer)
{
    auto* written = dynamic_cast<WrittenLayer*>(layer.get());
    return written ? written->name : std::string();
}

class WrittenLayers : public IOvSkpWriterLayers
{
public:
    WrittenLayers(Plan failPlan, std::shared_ptr<OvSkpMemoryWrittenDocument> doc)
        : plan(std::move(failPlan)), document(std::move(doc))
    {}
    // Returns a new WrittenLayer for a matching name rather than a stored object, so two finds of
    // one layer are equal only by name.
    std::shared_ptr<IOvSkpWriterLayer> Find(const std::string& name) override
    {
        Check(plan, "Layers.Find");
        for (const std::string& layer : document->layers)
            if (layer == name)
                return std::make_shared<WrittenLayer>(name);
        return nullptr;
    }
    std::shared_ptr<IOvSkpWriterLayer> Add(const std::string& name) override
    {
        Check(plan, "Layers.Add");
        // No duplicate check: adding an existing name records it a second time.
        document->layers.push_back(name);
        return std::make_shared<WrittenLayer>(name);
    }

private:
    Plan plan;
    std::shared_ptr<OvSkpMemoryWrittenDocument> document;
};

// Records faces into `document->groups[group]`; `group` is -1 for the model's top-level container,
// where faces are refused.
class WrittenContainer : public IOvSkpEntityContainer
{
public:
    WrittenContainer(Plan failPlan, std::shared_ptr<OvSkpMemoryWrittenDocument> doc, long groupIndex)
        : plan(std::move(failPlan)), document(std::move(doc)), group(groupIndex)
    {}
    std::shared_ptr<IOvSkpWriterGroup> AddGroup() override;
    void AddFaces(const std::vector<double>& vertices, const std::vector<OvSkpFaceDescriptor>& faces) override
    {
        Check(plan, "Entities.AddFaces");
        if (group < 0)
            throw OvSkpException("faces outside groups are not recorded");
        // Faces are recorded one by one, so an exception on a later face leaves the earlier ones
        // of the same call recorded.
        for (const OvSkpFaceDescriptor& face : faces) {
            OvSkpMemoryWrittenFace written;
            if (face.outerLoop.size() != 3)
                throw OvSkpException("not a triangle");
            for (int k = 0; k < 3; ++k) {
                const size_t v = face.outerLoop[static_cast<size_t>(k)];
                // Vertex v needs doubles 3v to 3v+2. With 6 doubles (2 vertices), v = 1 needs
                // index 5 and passes, while v = 2 needs index 8 and throws.
                if (3 * v + 2 >= vertices.size())
                    throw OvSkpException("vertex index out of range");
                written.corners[k] = {vertices[3 * v], vertices[3 * v + 1], vertices[3 * v + 2]};
            }
            written.layer = LayerName(face.layer);
            document->groups[static_cast<size_t>(group)].faces.push_back(written);
        }
    }

private:
    Plan plan;
    std::shared_ptr<OvSkpMemoryWrittenDocument> document;
    long group; // -1: the top level
};

// Refers to its group by index into `document->groups`. Groups are only ever appended, so the
// index stays valid as the vector grows.
class WrittenGroup : public IOvSkpWriterGroup
{
public:
    WrittenGroup(Plan failPlan, std::shared_ptr<OvSkpMemoryWrittenDocument> doc, long groupIndex)
        : plan(std::move(failPlan)), document(std::move(doc)), group(groupIndex)
    {}
    void SetLayer(const std::shared_ptr<IOvSkpWriterLayer>& layer) override
    {
        Check(plan, "Group.SetLayer");
        document->groups[static_cast<size_t>(group)].layer = LayerName(layer);
    }
    std::shared_ptr<IOvSkpEntityContainer> Entities() override
    {
        Check(plan, "Group.Entities");
        // The group's container appends to the same flat list of groups, so a group added inside
        // another is recorded beside it, with no nesting.
        return std::make_shared<WrittenContainer>(plan, document, group);
    }
    void SetName(const std::string& name) override
    {
        Check(plan, "Group.SetName");
        document->groups[static_cast<size_t>(group)].name = name;
    }

private:
    Plan plan;
    std::shared_ptr<OvSkpMemoryWrittenDocument> document;
    long group;
};

// The new group's index is taken after emplace_back, so the first group gets 0, the next 1, and so
// on.
std::shared_ptr<IOvSkpWriterGroup> WrittenContainer::AddGroup()
{
    Check(plan, "Entities.AddGroup");
    document->groups.emplace_back();
    return std::make_shared<WrittenGroup>(plan, document, static_cast<long>(document->groups.size()) - 1);
}

class WrittenModel : public IOvSkpWriterModel
{
public:
    WrittenModel(Plan failPlan, std::shared_ptr<OvSkpMemoryWrittenDocument> doc)
        : plan(std::move(failPlan)), document(std::move(doc))
    {}
    std::shared_ptr<IOvSkpWriterLayers> Layers() override
    {
        Check(plan, "Model.Layers");
        return std::make_shared<WrittenLayers>(plan, document);
    }
    // A new top-level container (index -1) per call; AddFaces on it always throws once Check
    // passes.
    std::shared_ptr<IOvSkpEntityContainer> Entities() override
    {
        Check(plan, "Model.Entities");
        return std::make_shared<WrittenContainer>(plan, document, -1);
    }

private:
    Plan plan;
    std::shared_ptr<OvSkpMemoryWrittenDocument> document;
};

class WrittenDocument : public IOvSkpWriterDocument
{
public:
    WrittenDocument(Plan failPlan, std::shared_ptr<OvSkpMemoryWrittenDocument> doc)
        : plan(std::move(failPlan)), document(std::move(doc))
    {}
    std::shared_ptr<IOvSkpWriterModel> Model() override
    {
        Check(plan, "Document.Model");
        return std::make_shared<WrittenModel>(plan, document);
    }
    void Save(const std::string& path) override
    {
        Check(plan, "Document.Save");
        // A file that cannot be opened leaves the stream failed, so the flush test below reports
        // it as "cannot write".
        std::ofstream file(path, std::ios::binary);
        // Writes only a summary line with the group count; the recorded groups and faces stay in
        // memory for tests to inspect.
        file << "in-memory SketchUp document: " << document->groups.size() << " groups\n";
        if (!file.flush())
            throw OvSkpException("cannot write " + path);
        // Set only after a successful write, so a throw leaves the previous `savedPath` in place.
        document->savedPath = path;
    }

private:
    Plan plan;
    std::shared_ptr<OvSkpMemoryWrittenDocument> document;
};

} // namespace

// Produces layers for building read-side test scenes; they are independent of any fail plan.
std::shared_ptr<IOvSkpLayer> MakeOvSkpMemoryLayer(const std::string& name)
{
    return std::make_shared<MemoryLayer>(name);
}

OvSkpMemoryReader::OvSkpMemoryReader(std::shared_ptr<OvSkpFailPlan> failPlan) : plan(std::move(failPlan)) {}

void OvSkpMemoryReader::AddFile(const std::string& path, std::shared_ptr<OvSkpMemoryEntities> topLevel)
{
    // A later call with the same path replaces the earlier scene.
    files[path] = std::move(topLevel);
}

OvSkpResult OvSkpMemoryReader::Open(const std::string& path, std::shared_ptr<IOvSkpDocument>& document)
{
    auto it = files.find(path);
    // The plan is asked even when the path is unknown, so "Application.Open" is logged for every
    // attempt; an unknown path fails like an injected failure.
    if (plan->Fails("Application.Open") || it == files.end())
        return kOvSkpFail;
    document = std::make_shared<MemoryDocument>(plan, it->second);
    return kOvSkpOk;
}

OvSkpMemoryWriter::OvSkpMemoryWriter(std::shared_ptr<OvSkpFailPlan> failPlan) : plan(std::move(failPlan)) {}

std::shared_ptr<IOvSkpWriterDocument> OvSkpMemoryWriter::NewDocument()
{
    Check(plan, "Application.NewDocument");
    auto document = std::make_shared<OvSkpMemoryWrittenDocument>();
    // The default layer is recorded first, so a Find for "Layer0" succeeds in a new document
    // without an Add.
    document->layers.push_back("Layer0"); // every new document has its default layer
    // Every document created is kept here, so tests can inspect it after the writer's caller has
    // released it.
    documents.push_back(document);
    return std::make_shared<WrittenDocument>(plan, document);
}
