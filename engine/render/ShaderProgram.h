// Custom shader programs for drawing nodes, built from GLSL ES 1.00 vertex and fragment sources.
//
// The engine's vertex layout, which every program must use:
//   attribute vec2 a_position;   world position in design points
//   attribute vec2 a_texCoord;   texture coordinate (draw nodes: the shape-relative coordinate)
//   attribute vec4 a_color;      premultiplied vertex colour
//   uniform mat4 u_mvp;          design points to clip space
//   uniform sampler2D u_texture; the batch's texture (a white texel for draw nodes)
//   uniform float u_time;        seconds since start-up, for animated effects
// plus any float/vec2/vec4 uniforms set with setUniform(). defaultVertexSource() is the vertex
// shader of the built-in position-texture-colour program, which passes v_texCoord and v_color on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {

class ShaderProgramBackend {
public:
    virtual ~ShaderProgramBackend() = default;
    // Compiles and links; on failure returns false with the compiler's message in log.
    virtual bool build(const std::string& vertexSource, const std::string& fragmentSource, uint32_t& handle,
                       std::string& log) = 0;
    virtual void destroy(uint32_t handle) {}
};

class ShaderProgram : public Ref {
public:
    struct Uniform {
        std::string name;
        int components = 1;
        float values[4] = {0.f, 0.f, 0.f, 0.f};
    };

    // nullptr (with a log line carrying the compiler's message) when the program cannot be built.
    static ShaderProgram* create(const std::string& vertexSource, const std::string& fragmentSource);
    static const std::string& defaultVertexSource();
    static const std::string& defaultFragmentSource();

    // The backend programs are built with (owned). Without one (headless) a program only has to
    // look like a shader pair: both sources non-empty with a main function.
    static void setBackend(std::unique_ptr<ShaderProgramBackend> backend);

    void setUniform(const std::string& name, float v);
    void setUniform(const std::string& name, const Vec2& v);
    void setUniform(const std::string& name, const Color4F& v);
    const std::vector<Uniform>& getUniforms() const { return mUniforms; }

    uint32_t getHandle() const { return mHandle; }
    const std::string& getVertexSource() const { return mVertexSource; }
    const std::string& getFragmentSource() const { return mFragmentSource; }

protected:
    ~ShaderProgram() override;

private:
    ShaderProgram() = default;
    void setValues(const std::string& name, int n, const float* v);
    uint32_t mHandle = 0;
    std::string mVertexSource, mFragmentSource;
    std::vector<Uniform> mUniforms;
};

}  // namespace eng
