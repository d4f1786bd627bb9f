// SPDX-License-Identifier: MIT
#include "OvIgesFiler.h"

#include "OvCodePage.h"
#include "OvPath.h"
#include "OvShapeList.h"

#include <IGESControl_Controller.hxx>
#include <IGESControl_Reader.hxx>
#include <IGESControl_Writer.hxx>
#include <IGESData_IGESEntity.hxx>
#include <IGESData_IGESModel.hxx>
#include <Interface_Static.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>

#include <set>

namespace {

constexpr size_t kLabelWidth = 8;

// Labels are padded with blanks to their field width in the file.
std::string WithoutPadding(std::string name)
{
    const auto last = name.find_last_not_of(' ');
    name.erase(last == std::string::npos ? 0 : last + 1);
    return name;
}

// The first bytes of a UTF-8 name, at most width of them, never splitting a
// multi-byte character.
std::string CutBetweenCharacters(const std::string& name, size_t width)
{
    if (name.size() <= width)
        return name;
    size_t end = width;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

// A face on its own goes out in a shell of one face: a root face in a file
// is read as one of the surfaces of an unnamed part, a root shell as a part.
TopoDS_Shape ShellOfBareFace(const TopoDS_Shape& shape)
{
    if (shape.ShapeType() != TopAbs_FACE)
        return shape;
    TopoDS_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    builder.Add(shell, shape);
    return shell;
}

} // namespace

std::string IgesLabel(const std::string& name)
{
    return CutBetweenCharacters(name, kLabelWidth);
}

std::vector<std::string> UniqueIgesLabels(const std::vector<std::string>& names)
{
    std::vector<std::string> labels(names.size());
    std::set<std::string> taken;
    // Names that fit keep their label, whatever comes before them.
    for (size_t i = 0; i < names.size(); ++i) {
        if (IgesLabel(names[i]) == names[i]) {
            labels[i] = names[i];
            taken.insert(names[i]);
        }
    }
    for (size_t i = 0; i < names.size(); ++i) {
        if (IgesLabel(names[i]) == names[i])
            continue;
        std::string label = IgesLabel(names[i]);
        // A cut name already taken gets a numbered tail in place of its last characters.
        for (size_t number = 1; taken.count(label) != 0; ++number) {
            const std::string tail = std::to_string(number);
            label = CutBetweenCharacters(names[i], kLabelWidth - tail.size()) + tail;
        }
        labels[i] = label;
        taken.insert(label);
    }
    return labels;
}

bool OvIgesFiler::Read(const std::string& path, OvShapeList& list)
{
    IGESControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone)
        return false;
    reader.TransferRoots();

    // The roots' own shapes: an entity inside a root (a face or shell that
    // carries a name) has a shape of its own too, but it is already part of its
    // root's shape.
    const Handle(XSControl_TransferReader) transfer = reader.WS()->TransferReader();
    const std::string title = GetPathTitle(path);
    // Roots that are faces are the surfaces of one part, whatever labels the
    // exporter numbered them with.
    TopoDS_Builder builder;
    TopoDS_Compound faces;
    builder.MakeCompound(faces);
    size_t faceCount = 0;
    std::string facesName;
    bool facesShareAName = true;
    for (Standard_Integer i = 1; i <= reader.NbRootsForTransfer(); ++i) {
        const Handle(Standard_Transient) entity = reader.RootForTransfer(i);
        if (entity.IsNull())
            continue;
        const TopoDS_Shape shape = transfer->ShapeResult(entity);
        if (shape.IsNull())
            continue;
        const auto igesEntity = Handle(IGESData_IGESEntity)::DownCast(entity);
        std::string name = title;
        if (!igesEntity.IsNull() && igesEntity->HasName()) {
            const Handle(TCollection_HAsciiString) value = igesEntity->NameValue();
            name = value.IsNull() ? std::string() : WithoutPadding(EightBitToUtf8(value->ToCString()));
        }
        if (shape.ShapeType() != TopAbs_FACE) {
            list.Add(shape, name);
            continue;
        }
        builder.Add(faces, shape);
        if (faceCount++ == 0)
            facesName = name;
        else if (name != facesName)
            facesShareAName = false;
    }
    // The part's name is the one its faces share; faces of different names
    // (each its own label) leave the part unnamed: the file title.
    if (faceCount == 1)
        list.Add(TopoDS_Iterator(faces).Value(), facesName);
    else if (faceCount > 1)
        list.Add(faces, facesShareAName ? facesName : title);
    return list.Count() > 0;
}

bool OvIgesFiler::Write(const std::string& path, OvShapeList& list)
{
    IGESControl_Controller::Init();
    // Shells and solids go out as IGES B-rep entities, which keep the faces'
    // shared edges: the default, trimmed surfaces, leaves every face on its
    // own, and the shells can only be guessed back by sewing.
    const Standard_Integer mode = 1;
    const Standard_CString unit = Interface_Static::CVal("write.iges.unit");
    IGESControl_Writer writer(unit, mode);
    const Handle(IGESData_IGESModel) model = writer.Model();
    const std::vector<std::string> labels = UniqueIgesLabels(list.names);
    for (size_t i = 0; i < list.Count(); ++i) {
        const Standard_Integer before = model->NbEntities();
        writer.AddShape(ShellOfBareFace(list.ShapeAt(i)));
        const Standard_Integer after = model->NbEntities();
        const Handle(TCollection_HAsciiString) label = new TCollection_HAsciiString(labels[i].c_str());
        for (Standard_Integer e = before + 1; e <= after; ++e) {
            const auto entity = Handle(IGESData_IGESEntity)::DownCast(model->Value(e));
            if (!entity.IsNull())
                entity->SetLabel(label, -1);
        }
    }
    writer.ComputeModel();
    return writer.Write(path.c_str(), Standard_False);
}
