// SPDX-License-Identifier: MIT
// The outline pass of a large Flat Lines frame drawn beside the window's own
// drawing. Mesa's software renderer sets up every primitive on the thread that
// draws, and the outlines of a mesh are three lines a facet: for millions of
// facets that setup is most of the frame. Here the outlines are drawn in
// consecutive facet ranges, each range in an off-screen buffer of its own GL
// context on a thread of its own (with its own X connection), while the window
// draws the facets; colour and depth are read back and every pixel where a
// range's outline is strictly nearer than the facets and the earlier ranges
// takes that outline's colour. With the depth test GL_LESS and no blending that
// is the pixel the passes leave when drawn one after the other, so the frame is
// the same.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <glm/glm.hpp>

#include "IOvMesh3d.h"
#include "OvColourHsv.h"
#include "OvGl.h"
#include "OvParallel.h"

// What the window's frame is drawn with, for the off-screen ranges.
struct OvFrameScene
{
    int width = 0;
    int height = 0;
    glm::mat4 projection {1.0f};
    glm::mat4 lookAt {1.0f};
    glm::mat4 track {1.0f};
    bool culling = false;
};

// Clears the current context's frame and sets it up as the view sets up its
// own up to the model (camera, lights, culling, colour material), with one
// model-view matrix pushed that the caller pops.
void OvBeginFrameLikeTheView(const OvFrameScene& scene);

// The current context's back buffer, bottom row first: colour as RGB bytes,
// depth as 32-bit integers.
struct OvFrameReadBack
{
    std::vector<unsigned char> rgb;
    std::vector<GLuint> depth;
    // Reads width x height pixels; false on a GL error.
    bool Read(int width, int height);
};

class OvSplitOutlines
{
public:
    // Facets below which the outlines are drawn in the window as usual.
    static constexpr size_t kDefaultMinimumFacets = 1000000;

    // Makes Xlib safe for threads, which must happen before anything else
    // uses it (the program's main calls it first). Without it nothing is split.
    static void AllowThreads();
    static bool ThreadsAllowed();

    OvSplitOutlines();
    // Stops the threads; their contexts and buffers go with them.
    ~OvSplitOutlines();
    OvSplitOutlines(const OvSplitOutlines&) = delete;
    OvSplitOutlines& operator=(const OvSplitOutlines&) = delete;

    void SetMinimumFacets(size_t facets) { minimumFacets = facets; }
    // Whether a mesh of that many facets is split.
    bool Splits(size_t facetCount) const;

    // Starts drawing the outlines of mesh in colour (the face colour; the
    // outlines take the Flat Lines edge colour) on the threads, with the
    // current context's frame buffer configuration. False when they cannot,
    // or when the current context is not Mesa's software renderer, or when the
    // process's thread budget (OvParallel.h) has not a thread free for each
    // range: the caller draws the outlines itself. The mesh must stay as it is until Finish
    // returns.
    bool Start(const OvFrameScene& scene, const IOvMesh3d& mesh, OvColour colour);
    // Waits for the ranges and draws over the current context's back buffer
    // the pixels where an outline is nearer than what the buffer's depth
    // holds. False when a range could not be drawn: nothing was changed, and
    // the caller draws the outlines itself.
    bool Finish();
    // The model changed: the threads drop their vertex buffers.
    void Forget() { ++generation; }

private:
    class Worker;
    // Posts the ranges of the frame to the threads, started when missing.
    bool Post(const OvFrameScene& scene, const IOvMesh3d& mesh, OvColour colour);

    std::vector<std::unique_ptr<Worker>> workers;
    OvThreadShare share; // the threads' share of the budget while they draw
    size_t minimumFacets = kDefaultMinimumFacets;
    size_t generation = 0;
    int width = 0;
    int height = 0;
    bool started = false;
};
