// Installing a custom shader program on a draw node (animated or tinted route lines).
#pragma once

#include <string>

namespace eng {
class DrawNode;
}

namespace kelvane {

class ShaderHelper {
public:
    // Reads the fragment shader from fragmentFile and the vertex shader from vertexFile, or takes
    // the engine's default position-texture-colour vertex shader when vertexFile is empty (files
    // through the search paths); builds the program and installs it on the draw node. When a file
    // is missing or the program cannot be built, the node keeps its program and false is returned.
    static bool setShaderToDrawNode(eng::DrawNode* drawNode, const std::string& vertexFile,
                                    const std::string& fragmentFile);
};

}  // namespace kelvane
