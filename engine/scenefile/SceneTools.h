// Tools for content authors, behind `zigwalk --lint-scene FILE...` and
// `zigwalk --preview FILE.csb [--animation NAME] [--frames N] --screenshot out.png`.
//
// Lint reports, one line each ("<file>: error: <where>: <message>"): everything the parser finds
// (malformed values, unknown keys, animations outside the timeline, tracks and events naming
// nodes that are not there), pictures, fonts, sprite sheets, particle files and nested scene files
// that cannot be found, nested files that are broken or include themselves, animations a nested
// scene asks for that its file lacks, and siblings sharing a name. Resources are looked up through
// the current search paths, as the game does.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Application.h"

namespace eng {

// Lints one file: a path on disk or an asset name. Appends one message per fault; returns how
// many it found.
size_t lintSceneFile(const std::string& file, std::vector<std::string>& messages);

// Lints every file, prints the messages and a summary line to `out`; 0 when all are clean, 1 when
// any fault was found or no file was given.
int runSceneLint(const std::vector<std::string>& files, FILE* out);

// An application whose only scene shows one scene file (fitted to the screen, its timeline
// running and, when given, playing one animation in a loop) over a dark grey background.
class ScenePreviewApp : public Application {
public:
    ScenePreviewApp(std::string file, std::string animation);
    bool applicationDidFinishLaunching() override;
    bool failed() const { return mFailed; }

private:
    std::string mFile;
    std::string mAnimation;
    bool mFailed = false;
};

}  // namespace eng
