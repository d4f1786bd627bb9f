// SPDX-License-Identifier: MIT
// What the view reads from the document: the model and the group selection.
// The document implements it and sends the view its update hints.
#pragma once

#include <string>

#include "OvMeshModel.h"

// Update hints of the document, sent to every view.
enum OvViewHint
{
    kHintModelChanged = 1,
    kHintSelectionChanged = 2,
};

class IOvViewDocument
{
public:
    virtual ~IOvViewDocument() = default;
    virtual const OvMeshModel& ViewModel() const = 0;
    // True while the whole model is selected; otherwise SelectedGroupName names the group.
    virtual bool IsWholeModelSelected() const = 0;
    virtual std::string SelectedGroupName() const = 0;
};
