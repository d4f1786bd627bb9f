// SPDX-License-Identifier: MIT
// Independent reader of our Open Inventor and VRML files: Coin reads the file
// and this program prints how many triangles and shapes it found, or exits 1
// when Coin cannot read it.
#include <cstdio>

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoPrimitiveVertex.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShape.h>

namespace {

struct Counts
{
    long triangles = 0;
    long shapes = 0;
};

void CountTriangle(void* data, SoCallbackAction*, const SoPrimitiveVertex*, const SoPrimitiveVertex*,
                   const SoPrimitiveVertex*)
{
    ++static_cast<Counts*>(data)->triangles;
}

SoCallbackAction::Response CountShape(void* data, SoCallbackAction*, const SoNode*)
{
    ++static_cast<Counts*>(data)->shapes;
    return SoCallbackAction::CONTINUE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    SoDB::init();
    SoInput input;
    if (!input.openFile(argv[1]))
        return 1;
    SoSeparator* root = SoDB::readAll(&input);
    if (root == nullptr)
        return 1;
    root->ref();
    Counts counts;
    SoCallbackAction action;
    action.addTriangleCallback(SoShape::getClassTypeId(), CountTriangle, &counts);
    action.addPreCallback(SoShape::getClassTypeId(), CountShape, &counts);
    action.apply(root);
    std::printf("triangles %ld\nshapes %ld\n", counts.triangles, counts.shapes);
    root->unref();
    return 0;
}
