// SPDX-License-Identifier: MIT
#include "OvColourHsv.h"

#include <algorithm>
#include <cmath>

// Value is the largest channel and saturation its spread over that value (zero for black); the hue
// comes from which channel is largest, e.g. r 1, g 0.5, b 0 gives (0.5 - 0) / 1 * 60 = 30 degrees.
void RgbToHsv(double r, double g, double b, double& h, double& s, double& v)
{
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double delta = max - min;
    v = max;
    s = max > 0.0 ? delta / max : 0.0;
    h = 0.0;
    if (delta > 0.0) {
        // Ties go to the later channel: r = g takes green's branch, g = b blue's, r = b red's.
        if (r == max && g != max)
            h = (g - b) / delta;
        else if (g == max && b != max)
            h = (b - r) / delta + 2.0;
        else
            h = (r - g) / delta + 4.0;
        h *= 60.0;
        // Red's branch goes negative when blue exceeds green: r 1, g 0, b 0.5 gives -30, kept as
        // 330.
        if (h < 0.0)
            h += 360.0;
    }
}

void HsvToRgb(double h, double s, double v, double& r, double& g, double& b)
{
    // A non-finite hue counts as 0; fmod leaves negative hues negative, so they are lifted into 0
    // to below 360.
    if (!std::isfinite(h))
        h = 0.0;
    h = std::fmod(h, 360.0);
    if (h < 0.0)
        h += 360.0;
    double fr, fg, fb;
    if (h < 120.0) {
        fr = (120.0 - h) / 60.0;
        fg = h / 60.0;
        fb = 0.0;
    } else if (h < 240.0) {
        fr = 0.0;
        fg = (240.0 - h) / 60.0;
        fb = (h - 120.0) / 60.0;
    } else {
        fr = (h - 240.0) / 60.0;
        fg = 0.0;
        fb = (360.0 - h) / 60.0;
    }
    // Each channel blends grey v(1 - s) with its ramp capped at 1: hue 30 gives ramps 1.5, 0.5, 0,
    // so full s and v give 1, 0.5, 0.
    r = (1.0 - s + s * std::min(fr, 1.0)) * v;
    g = (1.0 - s + s * std::min(fg, 1.0)) * v;
    b = (1.0 - s + s * std::min(fb, 1.0)) * v;
}

OvColour FlatLinesEdgeColour(OvColour face)
{
    double h, s, v;
    RgbToHsv(ColourRed(face) / 255.0, ColourGreen(face) / 255.0, ColourBlue(face) / 255.0, h, s, v);
    double r, g, b;
    // Value 1 becomes 0.75 and value 0.2 becomes 0.95.
    HsvToRgb(h, s, std::fmod(v + 0.75, 1.0), r, g, b);
    // Truncation, not rounding: 0.75 gives 191.
    const auto byte = [](double c) { return OvColour(uint8_t(std::trunc(c * 255.0))); };
    return byte(r) | (byte(g) << 8) | (byte(b) << 16);
}
