// SPDX-License-Identifier: MIT
#include "OvStepFiler.h"

#include "OvCodePage.h"
#include "OvPath.h"
#include "OvShapeList.h"

#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <Interface_InterfaceModel.hxx>
#include <Interface_Static.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <StepBasic_ProductDefinition.hxx>
#include <StepRepr_CharacterizedDefinition.hxx>
#include <StepRepr_PropertyDefinition.hxx>
#include <StepRepr_PropertyDefinitionRepresentation.hxx>
#include <StepRepr_Representation.hxx>
#include <StepRepr_RepresentedDefinition.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TransferBRep.hxx>
#include <Transfer_FinderProcess.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_TransferWriter.hxx>
#include <XSControl_WorkSession.hxx>

#include <optional>

namespace {

// The reader's final results belong to the product definitions, which carry no
// name of ours; the names sit on the representations. A representation whose
// own transfer gave the root's shape names it (a part); failing that, the one
// that a shape definition gives the root's product (an assembly, which is how
// a compound is written, transfers through its product's instances, not
// through its representation).
std::optional<std::string> RepresentationName(const Handle(Interface_InterfaceModel) & model,
                                              const Handle(XSControl_TransferReader) & transfer,
                                              const TopoDS_Shape& root)
{
    const Handle(Transfer_TransientProcess) process = transfer->TransientProcess();
    for (Standard_Integer i = 1; i <= model->NbEntities(); ++i) {
        const auto representation = Handle(StepRepr_Representation)::DownCast(model->Value(i));
        if (representation.IsNull() || representation->Name().IsNull())
            continue;
        if (TransferBRep::ShapeResult(process, representation).IsSame(root))
            return EightBitToUtf8(representation->Name()->ToCString());
    }
    for (Standard_Integer i = 1; i <= model->NbEntities(); ++i) {
        const auto definition = Handle(StepRepr_PropertyDefinitionRepresentation)::DownCast(model->Value(i));
        if (definition.IsNull())
            continue;
        const Handle(StepRepr_Representation) representation = definition->UsedRepresentation();
        const Handle(StepRepr_PropertyDefinition) property = definition->Definition().PropertyDefinition();
        if (representation.IsNull() || representation->Name().IsNull() || property.IsNull())
            continue;
        const Handle(StepBasic_ProductDefinition) product = property->Definition().ProductDefinition();
        if (!product.IsNull() && transfer->ShapeResult(product).IsSame(root))
            return EightBitToUtf8(representation->Name()->ToCString());
    }
    return std::nullopt;
}

// True when every face of the list lies on a plane (a list of meshes).
bool OnlyPlanarFaces(const OvShapeList& list)
{
    for (size_t i = 0; i < list.Count(); ++i) {
        for (TopExp_Explorer face(list.ShapeAt(i), TopAbs_FACE); face.More(); face.Next()) {
            TopLoc_Location location;
            const Handle(Geom_Surface) surface = BRep_Tool::Surface(TopoDS::Face(face.Current()), location);
            if (surface.IsNull() || !surface->IsKind(STANDARD_TYPE(Geom_Plane)))
                return false;
        }
    }
    return true;
}

// Sets a parameter of the library's STEP writer for one write.
class OvStaticIntegerScope
{
public:
    OvStaticIntegerScope(const char* name, Standard_Integer value) : name(name), before(Interface_Static::IVal(name))
    {
        Interface_Static::SetIVal(name, value);
    }
    ~OvStaticIntegerScope() { Interface_Static::SetIVal(name, before); }
    OvStaticIntegerScope(const OvStaticIntegerScope&) = delete;
    OvStaticIntegerScope& operator=(const OvStaticIntegerScope&) = delete;

private:
    const char* name;
    Standard_Integer before;
};

} // namespace

bool OvStepFiler::Read(const std::string& path, OvShapeList& list)
{
    STEPControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone)
        return false;
    const Standard_Integer rootCount = reader.NbRootsForTransfer();
    for (Standard_Integer i = 1; i <= rootCount; ++i)
        reader.TransferRoot(i);

    const Handle(XSControl_WorkSession) session = reader.WS();
    const Handle(Interface_InterfaceModel) model = session->Model();
    const Handle(XSControl_TransferReader) transfer = session->TransferReader();
    const std::string title = GetPathTitle(path);
    for (Standard_Integer i = 1; i <= reader.NbShapes(); ++i) {
        const TopoDS_Shape root = reader.Shape(i);
        if (root.IsNull())
            continue;
        list.Add(root, RepresentationName(model, transfer, root).value_or(title));
    }
    return list.Count() > 0;
}

bool OvStepFiler::Write(const std::string& path, OvShapeList& list)
{
    STEPControl_Writer writer;
    // A mesh's edges all lie on planes, where a reader finds the edge's curve
    // in each face's parameter plane by projection; writing those curves too
    // would more than double the file's entities and the writer's time and
    // memory. Faces on other surfaces keep them.
    const OvStaticIntegerScope surfaceCurves("write.surfacecurve.mode", OnlyPlanarFaces(list) ? 0 : 1);
    const Handle(Interface_InterfaceModel) model = writer.WS()->Model();
    for (size_t i = 0; i < list.Count(); ++i) {
        const Standard_Integer before = model->NbEntities();
        if (writer.Transfer(list.ShapeAt(i), STEPControl_AsIs, Standard_True) != IFSelect_RetDone)
            continue;
        const Standard_Integer after = model->NbEntities();
        const Handle(TCollection_HAsciiString) label = new TCollection_HAsciiString(list.NameAt(i).c_str());
        for (Standard_Integer e = before + 1; e <= after; ++e) {
            const auto representation = Handle(StepRepr_Representation)::DownCast(model->Value(e));
            if (!representation.IsNull())
                representation->SetName(label);
        }
    }
    // The model alone is written: the transfer's map from every shape to its
    // entities, and the shapes themselves, are let go before the writer builds
    // the file's text, which takes their memory.
    writer.WS()->TransferWriter()->FinderProcess()->Clear();
    list = OvShapeList();
    return writer.Write(path.c_str()) == IFSelect_RetDone;
}
