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
#include <Interface_InterfaceModel.hxx>
#include <Interface_Static.hxx>
#include <TCollection_HAsciiString.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>

namespace {

constexpr size_t kLabelWidth = 8;

// Labels are padded with blanks to their field width in the file.
std::string WithoutPadding(std::string name)
{
    const auto last = name.find_last_not_of(' ');
    name.erase(last == std::string::npos ? 0 : last + 1);
    return name;
}

} // namespace

std::string IgesLabel(const std::string& name)
{
    if (name.size() <= kLabelWidth)
        return name;
    size_t end = kLabelWidth;
    // Step back over UTF-8 continuation bytes so the cut falls between characters.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

bool OvIgesFiler::Read(const std::string& path, OvShapeList& list)
{
    IGESControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone)
        return false;
    reader.TransferRoots();

    const Handle(XSControl_WorkSession) session = reader.WS();
    const Handle(Interface_InterfaceModel) model = session->Model();
    const Handle(XSControl_TransferReader) transfer = session->TransferReader();
    const std::string title = GetPathTitle(path);
    for (Standard_Integer i = 1; i <= model->NbEntities(); ++i) {
        const Handle(Standard_Transient) entity = model->Value(i);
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
        list.Add(shape, name);
    }
    return list.Count() > 0;
}

bool OvIgesFiler::Write(const std::string& path, OvShapeList& list)
{
    IGESControl_Controller::Init();
    const Standard_Integer mode = Interface_Static::IVal("write.iges.brep.mode");
    const Standard_CString unit = Interface_Static::CVal("write.iges.unit");
    IGESControl_Writer writer(unit, mode);
    const Handle(IGESData_IGESModel) model = writer.Model();
    for (size_t i = 0; i < list.Count(); ++i) {
        const Standard_Integer before = model->NbEntities();
        writer.AddShape(list.ShapeAt(i));
        const Standard_Integer after = model->NbEntities();
        const Handle(TCollection_HAsciiString) label = new TCollection_HAsciiString(IgesLabel(list.NameAt(i)).c_str());
        for (Standard_Integer e = before + 1; e <= after; ++e) {
            const auto entity = Handle(IGESData_IGESEntity)::DownCast(model->Value(e));
            if (!entity.IsNull())
                entity->SetLabel(label, -1);
        }
    }
    writer.ComputeModel();
    return writer.Write(path.c_str(), Standard_False);
}
