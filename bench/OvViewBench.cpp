// SPDX-License-Identifier: MIT
// The view's figures on Mesa's software renderer under Xvfb: time to the first
// frame after a model is opened, the recording frame and the rotating frame of
// every render mode, a plain vertex-array draw of the same triangles and passes
// for comparison, and memory. Prints numbers, asserts nothing.
//   build/bench/ov_view_bench [--grid-only | --torus-only]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "CVelmoraView.h"
#include "OvBenchTorus.h"
#include "OvBenchUtil.h"
#include "OvViewLights.h"
#include "OvXvfbRerun.h"

namespace {

// The model starts empty and is filled by RunModel after SetDocument, so the view reads this same
// object. The whole model always counts as selected, with an empty group name.
class BenchDocument : public IOvViewDocument
{
public:
    OvMeshModel model;
    const OvMeshModel& ViewModel() const override { return model; }
    bool IsWholeModelSelected() const override { return true; }
    std::string SelectedGroupName() const override { return {}; }
};

// Each round processes pending events, yields and sleeps 5 ms, so Pump(40) spends at least 200 ms
// asleep.
void Pump(int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        usleep(5000);
    }
}

// A square grid of (n + 1) x (n + 1) vertices: 2 n^2 triangles.
void AddGrid(OvMesh3d& mesh, size_t n)
{
    // For the grid's n = 2236 this reserves 2237 * 2237 = 5,004,169 vertices and 2 * 2236 * 2236 =
    // 9,999,392 triangles.
    mesh.ReserveArrays((n + 1) * (n + 1), 2 * n * n);
    // Maps the indices onto the unit square in x and y. A height of at most 0.05 varies from point
    // to point, so the face normals differ between triangles.
    const auto p = [n](size_t i, size_t j) {
        return OvPoint3d {float(i) / float(n), float(j) / float(n),
                          0.05f * float(std::sin(double(i) * 0.01) * std::cos(double(j) * 0.013))};
    };
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) {
            // Each cell is split along its diagonal from (i, j) to (i + 1, j + 1) into two
            // triangles that share it.
            mesh.AddTriangle({{p(i, j), p(i + 1, j), p(i + 1, j + 1)}});
            mesh.AddTriangle({{p(i, j), p(i + 1, j + 1), p(i, j + 1)}});
        }
}

// The same triangles as one plain vertex array (float positions and normals),
// drawn filled and, for the lines pass, again as lines, under the view's lights.
class PlainDraw
{
public:
    // Needs a current GL context. The buffer is allocated at full size, 24 bytes (six floats) per
    // vertex, and then filled in blocks of 65,536 triangles. The staging vector therefore never
    // holds more than 65,536 * 18 floats, about 4.5 MB.
    explicit PlainDraw(const IOvMesh3d& mesh)
    {
        count = GLsizei(3 * mesh.FacetCount());
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(count) * 24), nullptr, GL_STATIC_DRAW);
        std::vector<float> block;
        size_t offset = 0;
        for (size_t first = 0; first < mesh.FacetCount(); first += 65536) {
            block.clear();
            for (size_t i = first; i < std::min(mesh.FacetCount(), first + 65536); ++i) {
                const OvTriangle3d t = mesh.Triangle(i);
                // Every corner gets the triangle's face normal, so shading is flat.
                const OvPoint3d n = TriangleNormal(t);
                for (const OvPoint3d& q : t.p)
                    block.insert(block.end(), {q.x, q.y, q.z, n.x, n.y, n.z});
            }
            // offset advances by the bytes of each block, so the blocks lie end to end in the
            // buffer.
            glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(block.size() * 4), block.data());
            offset += block.size() * 4;
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    ~PlainDraw() { glDeleteBuffers(1, &buffer); }

    void Draw(bool lines) const
    {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        // A stride of 24 bytes interleaves the data: the position is at byte 0 and the normal at
        // byte 12 of each vertex.
        glVertexPointer(3, GL_FLOAT, 24, nullptr);
        glNormalPointer(GL_FLOAT, 24, reinterpret_cast<const void*>(12));
        // Pushing the filled triangles back in depth lets the grey lines, drawn over the same
        // triangles, pass the depth test.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1, 1);
        glColor3ub(255, 255, 255);
        glDrawArrays(GL_TRIANGLES, 0, count);
        glDisable(GL_POLYGON_OFFSET_FILL);
        if (lines) {
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            glColor3ub(191, 191, 191);
            glDrawArrays(GL_TRIANGLES, 0, count);
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        }
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

private:
    GLuint buffer = 0;
    GLsizei count = 0;
};

void RunModel(const char* name, bool grid, int rotatingFrames)
{
    // The view is a child of the frame and is destroyed with it. The document is a local, so it is
    // detached at the end before it goes out of scope.
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxDefaultSize);
    CVelmoraView* view = new CVelmoraView(frame);
    frame->SetClientSize(800, 600);
    frame->Show();
    BenchDocument document;
    view->SetDocument(&document);
    // Lets the window appear and settle, then draws once with the empty model before any timing
    // starts.
    Pump(40);
    view->OnInitialUpdate();
    view->Snapshot();

    // The heap growth while the mesh is built is taken as the mesh's size and later divides the
    // drawing data.
    const double heapBefore = BenchHeapMegabytes();
    const double loadSeconds = BenchSeconds([&] {
        if (grid)
            AddGrid(document.model.mesh, 2236);
        else
            AddBenchTorus(document.model.mesh);
    });
    const double heapMesh = BenchHeapMegabytes();
    const double meshMegabytes = heapMesh - heapBefore;
    std::printf("\n%s: %zu triangles, %zu vertices, built in %.2f s, mesh %.1f MB\n", name,
                document.model.mesh.FacetCount(), document.model.mesh.VertexCount(), loadSeconds, meshMegabytes);

    // Open as the document does it: hint 1, then the initial update, which fits
    // the camera and asks for a frame; timed until that frame is on screen.
    const size_t framesBefore = view->FrameCount();
    // Pumps events until the frame count moves past its earlier value. glFinish then waits for all
    // GL work, so the timer includes the frame actually reaching the screen.
    const double firstFrame = BenchSeconds([&] {
        view->OnUpdate(kHintModelChanged);
        view->OnInitialUpdate();
        while (view->FrameCount() == framesBefore)
            Pump(1);
        glFinish();
    });
    const double drawingHeap = BenchHeapMegabytes() - heapMesh;
    const double replayFrame = BenchSeconds([&] { view->Snapshot(); });
    std::printf("  first frame after open (Flat Lines): %.3f s (the same frame replayed: %.3f s)\n", firstFrame,
                replayFrame);
    std::printf("  drawing data: %.1f MB of vertex buffers (heap grew %.1f MB), %.2f x the mesh\n",
                double(view->DrawingByteCount()) / (1024.0 * 1024.0), drawingHeap,
                double(view->DrawingByteCount()) / (1024.0 * 1024.0) / meshMegabytes);

    // modes gives the order of the runs. names is looked up by int(mode) below, not by position in
    // the loop, so it must follow the enum's numeric order.
    const OvRenderMode modes[] = {OvRenderMode::FlatLines, OvRenderMode::Flat,        OvRenderMode::BoundingBox,
                                  OvRenderMode::Points,    OvRenderMode::HiddenLines, OvRenderMode::Wireframe};
    const char* names[] = {"Flat", "Bounding Box", "Points", "Hidden Lines", "Flat Lines", "Wireframe"};
    double flatLinesFrame = 0.0, flatFrame = 0.0;
    for (const OvRenderMode mode : modes) {
        view->SetRenderMode(mode);
        const double recording = BenchSeconds([&] { view->Snapshot(); });
        const double replay = BenchSeconds([&] { view->Snapshot(); });
        OvViewCamera& camera = view->Camera();
        // The drag starts at the centre of the 800 x 600 client area. Frame i moves to (400 + 7i,
        // 300 + 3i), e.g. (470, 330) at frame 10. EndDrag closes the drag so the next mode starts
        // from rest.
        camera.LeftDown(400, 300, 600, 0);
        const double rotating = BenchSeconds([&] {
                                    for (int i = 1; i <= rotatingFrames; ++i) {
                                        camera.Move(400 + 7 * i, 300 + 3 * i, 600);
                                        view->Snapshot();
                                    }
                                }) /
            rotatingFrames;
        camera.EndDrag(OvTrackball::kButtonLeft);
        // The rotating frames of Flat Lines and Flat are kept for the ratios printed against the
        // plain draw.
        if (mode == OvRenderMode::FlatLines)
            flatLinesFrame = rotating;
        if (mode == OvRenderMode::Flat)
            flatFrame = rotating;
        std::printf("  %-12s recording frame %7.1f ms (replayed %7.1f ms), rotating frame %7.1f ms\n", names[int(mode)],
                    recording * 1e3, replay * 1e3, rotating * 1e3);
    }

    // The same triangles and passes as a plain vertex array, same window, same readback.
    {
        // Uses a separate context on the same window. The camera is a copy, so turning its
        // trackball leaves the view's camera as it was.
        wxGLContext context(view);
        view->SetCurrent(context);
        OvViewCamera camera = view->Camera();
        glEnable(GL_DEPTH_TEST);
        OvSetupViewLights();
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_NORMALIZE);
        PlainDraw plain(document.model.mesh);
        // 800 * 600 * 3 = 1,440,000 bytes, enough for one RGB readback per frame.
        std::vector<unsigned char> pixels(800 * 600 * 3);
        const auto frameOf = [&](bool lines) {
            return BenchSeconds([&] {
                       for (int i = 1; i <= rotatingFrames; ++i) {
                           // Turns the model 0.05 rad about y per frame, e.g. 0.5 rad at frame 10.
                           camera.trackball.track.rot = glm::angleAxis(0.05f * i, glm::vec3(0, 1, 0));
                           glViewport(0, 0, 800, 600);
                           glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                           glMatrixMode(GL_PROJECTION);
                           const glm::mat4 projection = camera.ProjectionMatrix(800, 600);
                           glLoadMatrixf(&projection[0][0]);
                           glMatrixMode(GL_MODELVIEW);
                           // The lights under the look-at alone, as the view places them.
                           const glm::mat4 lookAt = camera.LookAtMatrix();
                           glLoadMatrixf(&lookAt[0][0]);
                           OvPlaceViewLights();
                           const glm::mat4 track = camera.trackball.Matrix();
                           glMultMatrixf(&track[0][0]);
                           plain.Draw(lines);
                           glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
                       }
                   }) /
                rotatingFrames;
        };
        const double plainFill = frameOf(false), plainLines = frameOf(true);
        OvBufferedGeometry geometry;
        // Only the model's vertex buffer is built here, and glFinish is inside the timing. It is
        // cleared right away to free that memory.
        const double build = BenchSeconds([&] {
            geometry.PrepareTriangles(document.model.mesh);
            glFinish();
        });
        geometry.Clear();
        std::printf("  plain vertex array: fill %.1f ms, fill + lines %.1f ms\n", plainFill * 1e3, plainLines * 1e3);
        std::printf("  recording the model's vertex buffer alone: %.3f s\n", build);
        std::printf("  Flat Lines / plain fill + lines = %.2f; Flat / plain fill = %.2f\n", flatLinesFrame / plainLines,
                    flatFrame / plainFill);
    }
    std::printf("  peak resident set so far: %.1f MB\n", BenchStatusMegabytes("VmHWM"));
    // Detaches the document before it is destroyed. The frame's destruction is deferred, so the
    // pump gives it time to happen.
    view->SetDocument(nullptr);
    frame->Destroy();
    Pump(10);
}

} // namespace

int main(int argc, char** argv)
{
    // Line buffering makes each printed line appear at once, even when the output is piped.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!OvUnderXvfb())
        return OvRerunUnderXvfb(argc, argv);
    const bool gridOnly = argc > 1 && std::strcmp(argv[1], "--grid-only") == 0;
    const bool torusOnly = argc > 1 && std::strcmp(argv[1], "--torus-only") == 0;
    // Only the program name is passed to wxWidgets, so the bench's own switches never reach it.
    int wxArgc = 1;
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(wxArgc, argv)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    // With no switch, both models run: the torus with 10 rotating frames, the grid with 2.
    if (!gridOnly)
        RunModel("benchmark torus", false, 10);
    if (!torusOnly)
        RunModel("grid", true, 2);
    OvCursorCache::Release();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
