// SPDX-License-Identifier: MIT
// Colour helpers of the renderers: 0x00BBGGRR colours split into channels and
// the HSV conversions behind the Flat Lines edge colour. No OpenGL.
#pragma once

#include <cstdint>

#include "OvMeshModel.h"

// The highlight colour of a selected group: red 255, green 255, blue 0.
inline constexpr OvColour kOvSelectionYellow = 0x00FFFF;

inline uint8_t ColourRed(OvColour c)
{
    return uint8_t(c & 0xFF);
}
inline uint8_t ColourGreen(OvColour c)
{
    return uint8_t((c >> 8) & 0xFF);
}
inline uint8_t ColourBlue(OvColour c)
{
    return uint8_t((c >> 16) & 0xFF);
}

// Channels 0 to 1; hue in degrees, 0 to below 360.
void RgbToHsv(double r, double g, double b, double& h, double& s, double& v);
void HsvToRgb(double h, double s, double v, double& r, double& g, double& b);

// The edge colour of Flat Lines: the face colour with its value shifted by
// three quarters of the scale (darker for bright colours, brighter for dark ones).
OvColour FlatLinesEdgeColour(OvColour face);
