// SPDX-License-Identifier: MIT
// The repair commands: each runs its model operation under the wait cursor and
// tells the views while the cursor still shows; counts are reported after it.
#include <cstdio>

#include "CVelmoraDoc.h"

namespace {

// The count goes to snprintf as an int to match the %i of each report format; text longer than 95
// characters is cut off.
std::string FormatCount(const char* format, size_t count)
{
    char text[96];
    std::snprintf(text, sizeof text, format, static_cast<int>(count));
    return text;
}

} // namespace

void CVelmoraDoc::OnEditInvertFacets()
{
    // The wait cursor lasts until the function returns, so it covers the view update as well as
    // the inversion.
    OvWaitCursor wait(host);
    if (m_bWholeModel)
        m_model.InvertAllFacets();
    else
        m_model.InvertFacets(m_strSelectedGroup);
    UpdateAllViews(HINT_MODEL_CHANGED);
}

// The two member pointers pick the whole-model or the selected-group operation by m_bWholeModel;
// e.g. FillHoles returning 3 reports "3 hole(s) successfully filled up."
void CVelmoraDoc::RunCountedRepair(size_t (OvMeshModel::*onModel)(), size_t (OvMeshModel::*onGroup)(const std::string&),
                                   const char* report)
{
    size_t count = 0;
    {
        OvWaitCursor wait(host);
        count = m_bWholeModel ? (m_model.*onModel)() : (m_model.*onGroup)(m_strSelectedGroup);
        UpdateAllViews(HINT_MODEL_CHANGED);
    }
    // The inner block has already ended the wait cursor, so the message box opens with the normal
    // cursor.
    ShowMessage(FormatCount(report, count), OvMessageIcon::Information);
}

void CVelmoraDoc::OnEditUnifyNormals()
{
    RunCountedRepair(&OvMeshModel::UnifyAllNormals, &OvMeshModel::UnifyNormals, "%i face(s) successfully flipped.");
}

void CVelmoraDoc::OnEditFillHoles()
{
    RunCountedRepair(&OvMeshModel::FillAllHoles, &OvMeshModel::FillHoles, "%i hole(s) successfully filled up.");
}

void CVelmoraDoc::OnEditSplitShells()
{
    OvWaitCursor wait(host);
    m_model.SplitShells();
    RecolourGroups();
    // The selection goes back to the whole model before the pane rebuild, so the rebuilt Groups
    // tree selects its root.
    m_strSelectedGroup.clear();
    m_bWholeModel = true;
    RebuildGroupsPane();
    UpdateAllViews(HINT_MODEL_CHANGED);
}
