/*
 * Loads two shader sources, builds a program from them and hands it to a draw node. Failures
 * return before setProgram, which is why a node never ends up with a half-built program.
 */
#include "util/ShaderHelper.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/DrawNode.h"
#include "engine/render/ShaderProgram.h"

namespace kelvane {

bool ShaderHelper::setShaderToDrawNode(eng::DrawNode* drawNode, const std::string& vertexFile,
                                       const std::string& fragmentFile) {
    if (!drawNode) return false;
    eng::FileUtils& files = eng::FileUtils::instance();
    // An empty name skips the file read and ends in the same error branch as an empty file.
    const std::string fragment = fragmentFile.empty() ? std::string() : files.getStringFromFile(fragmentFile);
    if (fragment.empty()) {
        ENG_LOGE("ShaderHelper::setShaderToDrawNode: no fragment shader in %s", fragmentFile.c_str());
        return false;
    }
    // Only an empty name selects the engine's default; a named file that yields no text is an
    // error, not a reason to fall back.
    const std::string vertex =
        vertexFile.empty() ? eng::ShaderProgram::defaultVertexSource() : files.getStringFromFile(vertexFile);
    if (vertex.empty()) {
        ENG_LOGE("ShaderHelper::setShaderToDrawNode: no vertex shader in %s", vertexFile.c_str());
        return false;
    }
    eng::ShaderProgram* program = eng::ShaderProgram::create(vertex, fragment);
    if (!program) {
        ENG_LOGE("ShaderHelper::setShaderToDrawNode: cannot build %s + %s", vertexFile.c_str(),
                 fragmentFile.c_str());
        return false;
    }
    drawNode->setProgram(program);
    return true;
}

}  // namespace kelvane
