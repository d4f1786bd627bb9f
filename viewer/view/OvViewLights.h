// SPDX-License-Identifier: MIT
// The view's two lights, for any thread with a current GL context: the window's
// canvas and the off-screen outline workers light a frame the same way.
#pragma once

// Lighting on with the view's two lights' colours in the current context;
// their directions are set with each frame's camera.
void OvSetupViewLights();
// The lights' directions, with the look-at alone as the model-view matrix.
void OvPlaceViewLights();
