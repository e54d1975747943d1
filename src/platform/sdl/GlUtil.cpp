/*
 * Wraps the OpenGL work of building shader programs, uploading SDL surfaces and keeping
 * framebuffers at a wanted size. A failure comes back as 0 or false, with the half-built GL
 * objects deleted first. Ensure on either target returns at once when nothing has changed; when it
 * rebuilds, it leaves framebuffer 0 bound, so the caller has to bind the target itself. All of it
 * needs a current GL context on the calling thread.
 */
#include "platform/sdl/GlUtil.h"

#include "platform/Log.h"

#include <SDL.h>

#include <vector>

namespace Platform::Gl {

static GLuint Compile(const char* name, GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        // GL cuts a longer message to fit the buffer and ends it with a zero.
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Warning(std::string("shader ") + name + ": " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint MakeProgram(const char* name, const char* vertexSource, const char* fragmentSource) {
    GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    // Both stages are compiled before either is checked, so one attempt logs the errors of both.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // This only marks the shaders: GL keeps them while they are attached and frees them along with
    // the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::Warning(std::string("program ") + name + ": " + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

GLuint TextureFromSurface(SDL_Surface* surface, int* width, int* height) {
    if (!surface) return 0;
    // The conversion makes a copy, which is freed below; the surface passed in stays the caller's.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0); // RGBA bytes
    if (!rgba) return 0;
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Rows may be padded, and GL counts this length in pixels while pitch is in bytes: a pitch of
    // 416 gives 104, even if the image is 101 wide. The setting is shared by later uploads, so it
    // goes back to 0 afterwards.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // No mip levels are made, and the default minifying filter would need them for the texture to
    // be complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (width) *width = rgba->w;
    if (height) *height = rgba->h;
    SDL_FreeSurface(rgba);
    return tex;
}

void Target::Release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) {
        if (colorIsTexture)
            glDeleteTextures(1, &color);
        else
            glDeleteRenderbuffers(1, &color);
    }
    if (depth) glDeleteRenderbuffers(1, &depth);
    // With the names at zero a second Release does nothing, and the next Ensure knows it has to
    // build.
    fbo = color = depth = 0;
    width = height = 0;
}

bool Target::Ensure(int w, int h, int s, bool colorTexture) {
    if (fbo && w == width && h == height && s == samples && colorTexture == colorIsTexture) return true;
    // Release reads colorIsTexture to choose how the old colour object is deleted, so it must run
    // before the fields take their new values.
    Release();
    width = w;
    height = h;
    samples = s;
    colorIsTexture = colorTexture;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (colorTexture) {
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    } else {
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    }
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    // The colour texture has a single sample, so depth must too: attachments with different sample
    // counts make the framebuffer incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, colorTexture ? 0 : s, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Log::Warning("render target " + std::to_string(w) + " x " + std::to_string(h) + " is incomplete");
        // Leaves fbo at 0, so the next Ensure tries again instead of taking the failed target as
        // ready.
        Release();
    }
    return complete;
}

void DepthTarget::Release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (texture) glDeleteTextures(1, &texture);
    fbo = texture = 0;
    size = 0;
}

bool DepthTarget::Ensure(int s) {
    if (fbo && s == size) return true;
    Release();
    size = s;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, s, s, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    // Lookups outside the map read depth 1, the farthest value, so with the LEQUAL comparison
    // below they pass for a reference up to 1 and count as unshadowed.
    const float border[] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    // A shadow sampler now gets the result of the comparison instead of the stored depth, and
    // linear filtering can blend the results of neighbouring texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
    // There is no colour attachment to draw to or read from. Both settings belong to the bound
    // framebuffer, so they must come while fbo is bound and before the completeness check.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Log::Warning("shadow map target is incomplete");
        Release();
    }
    return complete;
}

} // namespace Platform::Gl
