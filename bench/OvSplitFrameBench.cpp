// SPDX-License-Identifier: MIT
// Whether the Flat Lines frame of a large mesh could be drawn by several GL
// contexts at once on Mesa's software renderer, and how long each road takes.
// llvmpipe sets up every primitive on the thread that draws; the frame of the
// 2,000,000-facet torus is 2M filled triangles and 6M outline lines set up on
// one thread. Here the same passes are drawn once in a window, in order, and
// once split into consecutive pieces (the fill pass, then the lines in facet
// ranges), each piece in a pbuffer of its own context on its own thread (own
// X connection), read back with its depth and put together pixel by pixel: a
// piece's pixel wins where its depth is strictly nearer than every earlier
// piece's. With the depth test GL_LESS and no blending that is the pixel the
// ordered drawing leaves. Prints the times, the pixels and depths that differ
// from the ordered frame, and asserts nothing. Run under Xvfb:
//   build/bench/ov_split_frame_bench [pieces] [rings segments]
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "COvMeshRenderer.h"
#include "OvSplitOutlines.h"
#include "OvBenchTorus.h"

// After the mesh headers: Xlib defines names such as None and Status as macros.
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 720;
constexpr OvColour kColour = 99 | (231 << 8) | (221 << 16);

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

const int kConfigAttributes[] = {GLX_DRAWABLE_TYPE,
                                 GLX_WINDOW_BIT | GLX_PBUFFER_BIT,
                                 GLX_RENDER_TYPE,
                                 GLX_RGBA_BIT,
                                 GLX_DOUBLEBUFFER,
                                 True,
                                 GLX_RED_SIZE,
                                 8,
                                 GLX_GREEN_SIZE,
                                 8,
                                 GLX_BLUE_SIZE,
                                 8,
                                 GLX_DEPTH_SIZE,
                                 24,
                                 None};

// The torus seen from above and in front, with the view's lights and state.
OvFrameScene Scene(const OvBoundingBox& box)
{
    OvFrameScene scene;
    scene.width = kWidth;
    scene.height = kHeight;
    scene.projection = glm::perspective(glm::radians(30.0f), float(kWidth) / kHeight, 1.0f, 400.0f);
    const float size = std::max(box.max.x - box.min.x, box.max.y - box.min.y);
    scene.lookAt =
        glm::lookAt(glm::vec3(0.0f, -2.2f * size, 1.2f * size), glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    return scene;
}

using Frame = OvFrameReadBack;

Frame ReadFrame()
{
    Frame frame;
    frame.Read(kWidth, kHeight);
    return frame;
}

struct Piece
{
    const OvMesh3d* mesh = nullptr;
    bool fill = false;
    double build = 0.0; // seconds to build the vertex buffer
    double draw = 0.0; // seconds to draw and read back
    Frame frame;
    bool ok = false;
};

// One piece in a pbuffer of its own context on the calling thread: the buffer
// first, then, once every piece has its buffer, the drawing.
void DrawPiece(Piece& piece, const OvBoundingBox& box, const std::function<void()>& allBuilt)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        allBuilt();
        return;
    }
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), kConfigAttributes, &count);
    const int size[] = {GLX_PBUFFER_WIDTH, kWidth, GLX_PBUFFER_HEIGHT, kHeight, None};
    GLXPbuffer pbuffer = configs && count > 0 ? glXCreatePbuffer(display, configs[0], size) : 0;
    GLXContext context =
        pbuffer ? glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True) : GLXContext(nullptr);
    if (context && glXMakeContextCurrent(display, pbuffer, pbuffer, context)) {
        OvBufferedGeometry geometry;
        double start = Now();
        geometry.PrepareTriangles(*piece.mesh);
        glFinish();
        piece.build = Now() - start;
        allBuilt();
        start = Now();
        OvBeginFrameLikeTheView(Scene(box));
        if (piece.fill)
            COvMeshFlatWireRenderer::DrawFacets(geometry, *piece.mesh, kColour);
        else
            COvMeshFlatWireRenderer::DrawOutlines(geometry, *piece.mesh, kColour);
        glPopMatrix();
        piece.frame = ReadFrame();
        piece.draw = Now() - start;
        piece.ok = true;
        geometry.Clear();
        glXMakeContextCurrent(display, None, None, nullptr);
    } else {
        allBuilt();
    }
    if (context)
        glXDestroyContext(display, context);
    if (pbuffer)
        glXDestroyPbuffer(display, pbuffer);
    if (configs)
        XFree(configs);
    XCloseDisplay(display);
}

} // namespace

int main(int argc, char** argv)
{
    const size_t pieceCount = argc > 1 ? std::max(2L, std::strtol(argv[1], nullptr, 10)) : 3;
    const size_t rings = argc > 3 ? size_t(std::strtoul(argv[2], nullptr, 10)) : 1000;
    const size_t segments = argc > 3 ? size_t(std::strtoul(argv[3], nullptr, 10)) : 1000;
    // Several threads talk to the X server, each on its own connection.
    XInitThreads();
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::puts("split frame: no X display (run under Xvfb)");
        return 0;
    }
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), kConfigAttributes, &count);
    XVisualInfo* visual = configs && count > 0 ? glXGetVisualFromFBConfig(display, configs[0]) : nullptr;
    if (!visual) {
        std::puts("split frame: no double-buffered RGBA visual with 24 depth bits and pbuffers");
        return 0;
    }

    const std::vector<OvTriangle3d> triangles = BenchTorusTriangles(rings, segments);
    OvMesh3d whole;
    for (const OvTriangle3d& t : triangles)
        whole.AddTriangle(t);
    // The lines in consecutive facet ranges, the same triangles in the same order.
    const size_t lineParts = pieceCount - 1;
    std::vector<std::unique_ptr<OvMesh3d>> parts;
    for (size_t i = 0; i < lineParts; ++i) {
        parts.push_back(std::make_unique<OvMesh3d>());
        const size_t first = triangles.size() * i / lineParts, last = triangles.size() * (i + 1) / lineParts;
        for (size_t f = first; f < last; ++f)
            parts.back()->AddTriangle(triangles[f]);
    }
    const OvBoundingBox box = whole.BoundingBox();

    // In order, in a window.
    XSetWindowAttributes attributes {};
    attributes.colormap = XCreateColormap(display, RootWindow(display, visual->screen), visual->visual, AllocNone);
    const Window window = XCreateWindow(display, RootWindow(display, visual->screen), 0, 0, kWidth, kHeight, 0,
                                        visual->depth, InputOutput, visual->visual, CWColormap, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    GLXContext context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
    glXMakeContextCurrent(display, window, window, context);
    OvBufferedGeometry geometry;
    double start = Now();
    geometry.PrepareTriangles(whole);
    glFinish();
    const double orderedBuild = Now() - start;
    start = Now();
    OvBeginFrameLikeTheView(Scene(box));
    COvMeshFlatWireRenderer().DrawMesh(geometry, whole, kColour);
    glPopMatrix();
    const Frame ordered = ReadFrame();
    const double orderedDraw = Now() - start;
    geometry.Clear();

    // In pieces, at once.
    std::vector<Piece> pieces(pieceCount);
    pieces[0].mesh = &whole;
    pieces[0].fill = true;
    for (size_t i = 0; i < lineParts; ++i)
        pieces[i + 1].mesh = parts[i].get();
    size_t built = 0;
    std::mutex mutex;
    std::condition_variable changed;
    const auto allBuilt = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        ++built;
        changed.notify_all();
        changed.wait(lock, [&] { return built == pieceCount; });
    };
    std::vector<std::thread> threads;
    for (Piece& piece : pieces)
        threads.emplace_back(DrawPiece, std::ref(piece), std::cref(box), std::cref(allBuilt));
    for (std::thread& thread : threads)
        thread.join();
    start = Now();
    Frame composite;
    composite.rgb.assign(ordered.rgb.size(), 255);
    composite.depth.assign(ordered.depth.size(), 0xFFFFFFFFu);
    bool allDrawn = true;
    for (const Piece& piece : pieces) {
        allDrawn = allDrawn && piece.ok;
        if (!piece.ok)
            continue;
        for (size_t i = 0; i < composite.depth.size(); ++i)
            if (piece.frame.depth[i] < composite.depth[i]) {
                composite.depth[i] = piece.frame.depth[i];
                std::memcpy(&composite.rgb[3 * i], &piece.frame.rgb[3 * i], 3);
            }
    }
    const double compositing = Now() - start;
    size_t pixels = 0, depths = 0;
    for (size_t i = 0; i < composite.depth.size(); ++i) {
        pixels += std::memcmp(&composite.rgb[3 * i], &ordered.rgb[3 * i], 3) != 0 ? 1 : 0;
        depths += composite.depth[i] != ordered.depth[i] ? 1 : 0;
    }

    std::printf("split frame: %zu facets, Flat Lines, %dx%d\n", whole.FacetCount(), kWidth, kHeight);
    std::printf("  in order, one context:   buffer %.3f s, draw and read back %.3f s\n", orderedBuild, orderedDraw);
    double slowest = 0.0, slowestBuild = 0.0;
    std::string each;
    for (const Piece& piece : pieces) {
        slowest = std::max(slowest, piece.draw);
        slowestBuild = std::max(slowestBuild, piece.build);
        char text[32];
        std::snprintf(text, sizeof text, " %.3f", piece.draw);
        each += text;
    }
    std::printf("  %zu pieces at once:       buffers %.3f s, draw and read back %.3f s (pieces:%s), composite %.3f s\n",
                pieceCount, slowestBuild, slowest, each.c_str(), compositing);
    std::printf("  ratio pieces / in order (draw, read back and composite): %.2fx\n",
                (slowest + compositing) / orderedDraw);
    if (!allDrawn)
        std::puts("  a piece could not be drawn (no pbuffer or context)");
    std::printf("  pixels that differ from the ordered frame: %zu, depths: %zu\n", pixels, depths);

    glXMakeContextCurrent(display, None, None, nullptr);
    glXDestroyContext(display, context);
    XDestroyWindow(display, window);
    XFree(visual);
    XFree(configs);
    XCloseDisplay(display);
    return 0;
}
