/*
 * Creates shader programs through one process-wide backend and keeps their sources and uniform
 * values. Setting a uniform only records it in the program's list, where getUniforms() exposes it;
 * nothing is sent to the backend here. Handle 0 stands for a program without a backend object.
 */
#include "engine/render/ShaderProgram.h"

#include "engine/core/Log.h"

namespace eng {

namespace {
// A function-local static is built on first use, so setBackend() works even during another file's
// static initialisation.
std::unique_ptr<ShaderProgramBackend>& backend() {
    static std::unique_ptr<ShaderProgramBackend> b;
    return b;
}
}  // namespace

const std::string& ShaderProgram::defaultVertexSource() {
    static const std::string s =
        "attribute vec2 a_position;\n"
        "attribute vec2 a_texCoord;\n"
        "attribute vec4 a_color;\n"
        "uniform mat4 u_mvp;\n"
        "varying vec2 v_texCoord;\n"
        "varying vec4 v_color;\n"
        "void main() {\n"
        "    v_texCoord = a_texCoord;\n"
        "    v_color = a_color;\n"
        "    gl_Position = u_mvp * vec4(a_position, 0.0, 1.0);\n"
        "}\n";
    return s;
}

const std::string& ShaderProgram::defaultFragmentSource() {
    static const std::string s =
        "precision mediump float;\n"
        "uniform sampler2D u_texture;\n"
        "varying vec2 v_texCoord;\n"
        "varying vec4 v_color;\n"
        "void main() {\n"
        "    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;\n"
        "}\n";
    return s;
}

// Passing null returns create() to the plain text check.
void ShaderProgram::setBackend(std::unique_ptr<ShaderProgramBackend> b) {
    backend() = std::move(b);
}

ShaderProgram* ShaderProgram::create(const std::string& vs, const std::string& fs) {
    uint32_t handle = 0;
    if (backend()) {
        std::string log;
        if (!backend()->build(vs, fs, handle, log)) {
            ENG_LOGE("ShaderProgram: cannot build the program: %s", log.c_str());
            return nullptr;
        }
    } else if (vs.find("main") == std::string::npos || fs.find("main") == std::string::npos) {
        // When both sources lack main, the message names the vertex source only.
        ENG_LOGE("ShaderProgram: cannot build the program: %s source has no main function",
                 vs.find("main") == std::string::npos ? "vertex" : "fragment");
        return nullptr;
    }
    auto* p = new ShaderProgram();
    p->mHandle = handle;
    p->mVertexSource = vs;
    p->mFragmentSource = fs;
    p->autorelease();
    return p;
}

ShaderProgram::~ShaderProgram() {
    // Programs made without a backend have handle 0 and own nothing there.
    if (mHandle && backend()) backend()->destroy(mHandle);
}

// Keeps one entry per name, found by linear search. n must be 1 to 4, the room in Uniform::values.
// Setting a shorter value leaves the later slots as they were: a Color4F followed by a float
// changes values[0] and sets components to 1, so readers must go by components.
void ShaderProgram::setValues(const std::string& name, int n, const float* v) {
    for (auto& u : mUniforms) {
        if (u.name == name) {
            u.components = n;
            for (int i = 0; i < n; ++i) u.values[i] = v[i];
            return;
        }
    }
    Uniform u;
    u.name = name;
    u.components = n;
    for (int i = 0; i < n; ++i) u.values[i] = v[i];
    mUniforms.push_back(u);
}

void ShaderProgram::setUniform(const std::string& name, float v) {
    setValues(name, 1, &v);
}
void ShaderProgram::setUniform(const std::string& name, const Vec2& v) {
    float f[2] = {v.x, v.y};
    setValues(name, 2, f);
}
void ShaderProgram::setUniform(const std::string& name, const Color4F& v) {
    float f[4] = {v.r, v.g, v.b, v.a};
    setValues(name, 4, f);
}

}  // namespace eng
