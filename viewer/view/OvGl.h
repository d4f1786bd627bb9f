// SPDX-License-Identifier: MIT
// The OpenGL headers of the view: fixed-function GL with the buffer-object
// entry points (exported by libGL) and GLU.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
