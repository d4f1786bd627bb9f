// SPDX-License-Identifier: MIT
#include "OvSplitOutlines.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "COvMeshRenderer.h"
#include "OvMeshGeometry.h"
#include "OvViewLights.h"

// After every other header: Xlib defines names such as None and Status as macros.
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace {

// Set only by AllowThreads, and only when XInitThreads reports success; it is atomic because
// Splits and ThreadsAllowed read it without taking a lock.
std::atomic<bool> threadsAllowed {false};
// Shared by every Worker: each one holds it while it opens its connection, makes its context and
// pbuffer, and makes them current, so only one thread does that setup at a time.
std::mutex setUpMutex;

// Ranges of outlines drawn beside the window.
constexpr size_t kRanges = 2;

// A run of facets of a mesh, seen as a mesh: the same corners in the same order.
class OvFacetRange : public IOvMesh3d
{
public:
    // The range keeps a reference to mesh, so the mesh must outlive it; it covers facets first up
    // to but not including last.
    OvFacetRange(const IOvMesh3d& mesh, size_t firstFacet, size_t lastFacet)
        : parent(mesh), first(firstFacet), last(lastFacet)
    {}
    // For example, first 3 and last 7 give 4 facets, and Facet(0) is parent facet 3.
    size_t FacetCount() const override { return last - first; }
    const OvFacet& Facet(size_t i) const override { return parent.Facet(first + i); }
    // The range is only drawn: nothing changes a facet or a point through it.
    OvFacet& Facet(size_t i) override { return const_cast<IOvMesh3d&>(parent).Facet(first + i); }
    // Vertices are the parent's whole array, so the range's facet indices need no remapping. A
    // buffer built from the range sees the same vertices as the parent.
    size_t VertexCount() const override { return parent.VertexCount(); }
    const OvPoint3d& Vertex(size_t i) const override { return parent.Vertex(i); }
    OvPoint3d& Vertex(size_t i) override { return const_cast<IOvMesh3d&>(parent).Vertex(i); }
    const OvBoundingBox& BoundingBox() const override { return parent.BoundingBox(); }

    // The mesh is matched by address as well as bounds. Worker::Draw relies on the generation
    // counter to catch a changed model at the same address.
    bool Covers(const IOvMesh3d& mesh, size_t firstFacet, size_t lastFacet) const
    {
        return &mesh == &parent && firstFacet == first && lastFacet == last;
    }

private:
    const IOvMesh3d& parent;
    size_t first;
    size_t last;
};

// The attributes of a frame buffer configuration that decide the pixels.
constexpr int kMatchedAttributes[] = {GLX_RED_SIZE,     GLX_GREEN_SIZE,     GLX_BLUE_SIZE,
                                      GLX_ALPHA_SIZE,   GLX_DEPTH_SIZE,     GLX_STENCIL_SIZE,
                                      GLX_DOUBLEBUFFER, GLX_SAMPLE_BUFFERS, GLX_RENDER_TYPE};

// A configuration for off-screen buffers with the same colour, depth and
// stencil buffers as the window's (known by its id); null when there is none.
GLXFBConfig MatchingConfig(Display* display, int windowConfigId)
{
    int count = 0;
    // First look up the window's own configuration by its id. glXChooseFBConfig sets count.
    const int byId[] = {GLX_FBCONFIG_ID, windowConfigId, None};
    GLXFBConfig* window = glXChooseFBConfig(display, DefaultScreen(display), byId, &count);
    // No configuration has that id: free whatever was returned and report none.
    if (!window || count < 1) {
        if (window)
            XFree(window);
        return nullptr;
    }
    // Scan every configuration on the default screen in list order. The first one that can back a
    // pbuffer and equals the window's configuration on every attribute in kMatchedAttributes wins.
    GLXFBConfig* all = glXGetFBConfigs(display, DefaultScreen(display), &count);
    GLXFBConfig found = nullptr;
    for (int i = 0; all && i < count && !found; ++i) {
        int drawables = 0;
        glXGetFBConfigAttrib(display, all[i], GLX_DRAWABLE_TYPE, &drawables);
        // A configuration starts as a candidate only if it supports pbuffers. Each attribute that
        // differs then rules it out.
        bool same = (drawables & GLX_PBUFFER_BIT) != 0;
        for (const int attribute : kMatchedAttributes) {
            int theirs = 0, ours = 0;
            glXGetFBConfigAttrib(display, window[0], attribute, &theirs);
            glXGetFBConfigAttrib(display, all[i], attribute, &ours);
            same = same && theirs == ours;
        }
        if (same)
            found = all[i];
    }
    if (all)
        XFree(all);
    XFree(window);
    return found;
}

} // namespace

// The projection and look-at matrices are loaded and the lights are set up and placed before the
// track matrix is pushed and multiplied. The lights are therefore placed under the camera alone,
// not under the trackball transform.
void OvBeginFrameLikeTheView(const OvFrameScene& scene)
{
    glViewport(0, 0, scene.width, scene.height);
    // The frame is cleared to white with zero alpha.
    glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_NORMALIZE);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(&scene.projection[0][0]);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&scene.lookAt[0][0]);
    OvSetupViewLights();
    OvPlaceViewLights();
    // This push is left open: Worker::Draw pops it after drawing the outlines.
    glPushMatrix();
    glMultMatrixf(&scene.track[0][0]);
    if (scene.culling)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    // With colour material on, glColor drives the ambient and diffuse material of both sides, as
    // in the view.
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
}

bool OvFrameReadBack::Read(int width, int height)
{
    // The product is taken in size_t so that width times height cannot overflow int.
    const size_t pixels = size_t(width) * size_t(height);
    rgb.resize(3 * pixels);
    depth.resize(pixels);
    // With alignment 1, rows are packed tight, so pixel i's colour starts at rgb[3*i], which
    // Finish relies on. A width of 5 gives 15-byte rows; alignment 4 would pad them to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, depth.data());
    // One glGetError covers both reads: any error makes the frame unusable.
    return glGetError() == GL_NO_ERROR;
}

void OvSplitOutlines::AllowThreads()
{
    // XInitThreads returns nonzero on success, and only then may outlines be split.
    if (XInitThreads() != 0)
        threadsAllowed = true;
}

bool OvSplitOutlines::ThreadsAllowed()
{
    return threadsAllowed;
}

// One range: a thread with its own X connection, context and off-screen buffer.
class OvSplitOutlines::Worker
{
public:
    // One frame's work for one range: a copy of the scene, the mesh, the facet bounds, the colour,
    // the splitter's generation when posted, and the window's configuration id.
    struct Job
    {
        OvFrameScene scene;
        const IOvMesh3d* mesh = nullptr;
        size_t first = 0;
        size_t last = 0;
        OvColour colour = 0;
        size_t generation = 0;
        int windowConfigId = 0;
    };

    // The thread is started in the body, once the mutex, the condition and the job already exist.
    Worker() { thread = std::thread(&Worker::Run, this); }
    // Stopping is set under the lock and then notified. Run breaks even if a job is pending and
    // closes its context on its own thread. join waits for that.
    ~Worker()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        thread.join();
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Post sets drawn to false along with the new job, so a Wait after Post never returns the
    // previous job's result.
    void Post(const Job& next)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            job = next;
            pending = true;
            drawn = false;
        }
        changed.notify_all();
    }
    // Waits for the posted job; true when it was drawn.
    bool Wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Wait returns once Run clears pending. drawn is read under the same lock that Run wrote
        // it under.
        changed.wait(lock, [this] { return !pending; });
        return drawn;
    }

    // The job's frame, once Wait returned true.
    OvFrameReadBack frame;

private:
    void Run()
    {
        for (;;) {
            Job next;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // The job is copied under the lock and drawn without it, so Post and Wait are not
                // blocked during the draw.
                changed.wait(lock, [this] { return pending || stopping; });
                // stopping is checked before the job, so a pending job at shutdown is dropped.
                if (stopping)
                    break;
                next = job;
            }
            const bool ok = Draw(next);
            {
                const std::lock_guard<std::mutex> lock(mutex);
                drawn = ok;
                pending = false;
            }
            changed.notify_all();
        }
        Close();
    }

    bool Open(int windowConfigId)
    {
        // Once a display is open, later calls only report whether a context was made. A failed
        // setup is not tried again.
        if (display)
            return context != nullptr;
        display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        config = MatchingConfig(display, windowConfigId);
        // The context is made with direct rendering and no shared context, so its buffer objects
        // belong to this worker alone.
        if (config)
            context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
        return context != nullptr;
    }

    bool Resize(int width, int height)
    {
        // A pbuffer of the same size is reused. Otherwise the context is released from the old
        // pbuffer before that pbuffer is destroyed.
        if (pbuffer && width == bufferWidth && height == bufferHeight)
            return true;
        if (pbuffer) {
            glXMakeContextCurrent(display, None, None, nullptr);
            glXDestroyPbuffer(display, pbuffer);
            pbuffer = 0;
        }
        const int size[] = {GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, None};
        pbuffer = glXCreatePbuffer(display, config, size);
        // The size is recorded even when creation fails. pbuffer then stays 0, so the next call
        // creates a new one.
        bufferWidth = width;
        bufferHeight = height;
        return pbuffer != 0;
    }

    bool Draw(const Job& next)
    {
        {
            // Mesa sets up process-wide tables when a connection's first
            // context is made and first made current: one thread at a time.
            const std::lock_guard<std::mutex> lock(setUpMutex);
            if (!Open(next.windowConfigId) || !Resize(next.scene.width, next.scene.height) ||
                !glXMakeContextCurrent(display, pbuffer, pbuffer, context))
                return false;
        }
        // The buffers are rebuilt when Forget bumped the generation, on the first job (generation
        // starts at SIZE_MAX and the splitter's at 0), or when the mesh or bounds changed.
        if (next.generation != generation || !range || !range->Covers(*next.mesh, next.first, next.last)) {
            // Clear runs before the range is replaced, because the geometry keys its buffers by
            // address and a new range may take the old one's address.
            geometry.Clear();
            range = std::make_unique<OvFacetRange>(*next.mesh, next.first, next.last);
            generation = next.generation;
        }
        const OvFrameScene& scene = next.scene;
        OvBeginFrameLikeTheView(scene);
        // The outlines are drawn the way the window would draw them; the pop then closes the
        // matrix pushed by OvBeginFrameLikeTheView.
        COvMeshFlatWireRenderer::DrawOutlines(geometry, *range, next.colour);
        glPopMatrix();
        // The frame is read while this context and pbuffer are still current.
        return frame.Read(scene.width, scene.height);
    }

    void Close()
    {
        // Clear needs a current context, so the vertex buffers are deleted only if this context
        // can be made current. Then the pbuffer, the context and the connection are released in
        // that order.
        if (context && pbuffer && glXMakeContextCurrent(display, pbuffer, pbuffer, context)) {
            geometry.Clear();
            glXMakeContextCurrent(display, None, None, nullptr);
        }
        if (pbuffer)
            glXDestroyPbuffer(display, pbuffer);
        if (context)
            glXDestroyContext(display, context);
        if (display)
            XCloseDisplay(display);
    }

    Display* display = nullptr;
    GLXFBConfig config = nullptr;
    GLXContext context = nullptr;
    GLXPbuffer pbuffer = 0;
    int bufferWidth = 0;
    int bufferHeight = 0;
    OvBufferedGeometry geometry;
    std::unique_ptr<OvFacetRange> range;
    size_t generation = SIZE_MAX;

    std::mutex mutex;
    std::condition_variable changed;
    Job job;
    bool pending = false;
    bool drawn = false;
    bool stopping = false;
    std::thread thread;
};

OvSplitOutlines::OvSplitOutlines() = default;

OvSplitOutlines::~OvSplitOutlines() = default;

bool OvSplitOutlines::Splits(size_t facetCount) const
{
    // At least one facet per range: with 2 ranges and 1 facet, the split would give range [0, 0).
    return ThreadsAllowed() && facetCount >= minimumFacets && facetCount >= kRanges;
}

bool OvSplitOutlines::Start(const OvFrameScene& scene, const IOvMesh3d& mesh, OvColour colour)
{
    // started is cleared first, so after a failed Start, Finish returns false without waiting.
    started = false;
    if (!Splits(mesh.FacetCount()) || scene.width <= 0 || scene.height <= 0)
        return false;
    // The ranges' threads work only while they draw a frame: for it they take
    // a thread each from the process's budget, and without both the window
    // draws the outlines itself.
    if (share.Take(kRanges - share.Count()) < kRanges || !Post(scene, mesh, colour)) {
        share.Release();
        return false;
    }
    started = true;
    return true;
}

bool OvSplitOutlines::Post(const OvFrameScene& scene, const IOvMesh3d& mesh, OvColour colour)
{
    // Workers are created only when missing. A thread that cannot start throws std::system_error.
    // Clearing then destroys, and so joins, the workers already made.
    try {
        while (workers.size() < kRanges)
            workers.push_back(std::make_unique<Worker>());
    } catch (const std::system_error&) {
        workers.clear();
        return false;
    }
    // Only Mesa's software renderer, which sets up primitives on the drawing
    // thread: a graphics card draws them itself, and reading frames back
    // would only cost time.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // The renderer is checked after the workers exist, so they are kept for a later frame.
    if (!renderer || !std::strstr(renderer, "llvmpipe"))
        return false;
    // The ranges draw into buffers like the window's.
    GLXContext windowContext = glXGetCurrentContext();
    int windowConfigId = 0;
    // The configuration id comes from the current context. Post must therefore run with the
    // window's context current on the calling thread.
    if (!windowContext ||
        glXQueryContext(glXGetCurrentDisplay(), windowContext, GLX_FBCONFIG_ID, &windowConfigId) != Success)
        return false;
    const size_t facets = mesh.FacetCount();
    for (size_t i = 0; i < kRanges; ++i) {
        Worker::Job job;
        job.scene = scene;
        job.mesh = &mesh;
        // The bounds are consecutive and cover every facet once. With 7 facets, range 0 is [0, 3)
        // and range 1 is [3, 7).
        job.first = facets * i / kRanges;
        job.last = facets * (i + 1) / kRanges;
        job.colour = colour;
        job.generation = generation;
        job.windowConfigId = windowConfigId;
        workers[i]->Post(job);
    }
    // Finish reads the window's buffers at this size, which matches every worker's frame.
    width = scene.width;
    height = scene.height;
    return true;
}

bool OvSplitOutlines::Finish()
{
    if (!started)
        return false;
    started = false;
    bool all = true;
    for (const auto& worker : workers)
        all = worker->Wait() && all;
    share.Release();
    if (!all)
        return false;
    const size_t pixels = size_t(width) * size_t(height);
    std::vector<GLuint> nearest(pixels);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    // The window's depth after drawing the facets becomes the starting nearest depth for each
    // pixel.
    glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nearest.data());
    // Where a range's outline wins, its colour, opaque; elsewhere nothing.
    std::vector<unsigned char> rgba(4 * pixels, 0);
    for (const auto& worker : workers)
        for (size_t i = 0; i < pixels; ++i)
            if (worker->frame.depth[i] < nearest[i]) {
                nearest[i] = worker->frame.depth[i];
                std::memcpy(&rgba[4 * i], &worker->frame.rgb[3 * i], 3);
                rgba[4 * i + 3] = 255;
            }
    // Depth test, lighting, texture, blending and fog are turned off so the written pixels are
    // taken as they are. The alpha test then drops every pixel left at alpha 0, so only the
    // winning outline pixels change the back buffer.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // glWindowPos2i puts the raster position at the bottom-left corner whatever the matrices are,
    // matching the bottom-row-first read back.
    glWindowPos2i(0, 0);
    glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPopClientAttrib();
    glPopAttrib();
    return true;
}
