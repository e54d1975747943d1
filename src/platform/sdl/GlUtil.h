// Small OpenGL helpers of the desktop backend: shader programs, textures from SDL surfaces and
// render targets. Everything here needs a current GL 3.3 core context.
#pragma once
#include <epoxy/gl.h>

#include <string>

struct SDL_Surface;

namespace Platform::Gl {

// Compiles and links a program; 0 (with the compiler's message logged) on failure.
GLuint MakeProgram(const char* name, const char* vertexSource, const char* fragmentSource);

// Uploads an SDL surface (any format) as an RGBA texture with linear filtering; 0 on failure.
GLuint TextureFromSurface(SDL_Surface* surface, int* width = nullptr, int* height = nullptr);

// An off-screen colour + depth target, optionally multisampled.
struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0, samples = 0;
    bool colorIsTexture = false;
    // (Re)creates the target when its size or sample count differ; false if incomplete.
    bool Ensure(int w, int h, int samples, bool colorTexture);
    void Release();
};

// A depth-only target for the shadow map.
struct DepthTarget {
    GLuint fbo = 0, texture = 0;
    int size = 0;
    bool Ensure(int size);
    void Release();
};

} // namespace Platform::Gl
