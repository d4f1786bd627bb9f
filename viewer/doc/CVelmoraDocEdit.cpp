// SPDX-License-Identifier: MIT
// The repair commands: each runs its model operation under the wait cursor and
// tells the views while the cursor still shows; counts are reported after it.
#include <cstdio>

#include "CVelmoraDoc.h"

namespace {

std::string FormatCount(const char* format, size_t count)
{
    char text[96];
    std::snprintf(text, sizeof text, format, static_cast<int>(count));
    return text;
}

} // namespace

void CVelmoraDoc::OnEditInvertFacets()
{
    OvWaitCursor wait(host);
    if (m_bWholeModel)
        m_model.InvertAllFacets();
    else
        m_model.InvertFacets(m_strSelectedGroup);
    UpdateAllViews(HINT_MODEL_CHANGED);
}

void CVelmoraDoc::OnEditUnifyNormals()
{
    size_t flipped = 0;
    {
        OvWaitCursor wait(host);
        flipped = m_bWholeModel ? m_model.UnifyAllNormals() : m_model.UnifyNormals(m_strSelectedGroup);
        UpdateAllViews(HINT_MODEL_CHANGED);
    }
    ShowMessage(FormatCount("%i face(s) successfully flipped.", flipped), OvMessageIcon::Information);
}

void CVelmoraDoc::OnEditFillHoles()
{
    size_t filled = 0;
    {
        OvWaitCursor wait(host);
        filled = m_bWholeModel ? m_model.FillAllHoles() : m_model.FillHoles(m_strSelectedGroup);
        UpdateAllViews(HINT_MODEL_CHANGED);
    }
    ShowMessage(FormatCount("%i hole(s) successfully filled up.", filled), OvMessageIcon::Information);
}

void CVelmoraDoc::OnEditSplitShells()
{
    OvWaitCursor wait(host);
    m_model.SplitShells();
    RecolourGroups();
    m_strSelectedGroup.clear();
    m_bWholeModel = true;
    RebuildGroupsPane();
    UpdateAllViews(HINT_MODEL_CHANGED);
}
