// The content checker: every catalogue the game reads (dogs, suits, masteries, planets, enemies,
// products, the store's product list, the tutorial's steps, the configuration and the services'
// settings) against what the game needs of it: the members it requires,
// their types, ranges a run survives (util/ContentLimits.h), and the references between
// catalogues and files (dog -> suit, masteries, animation and pictures; planet -> dogs and
// backgrounds; enemy -> model file; store -> product; tutorial step -> scene file). A file that is
// missing, empty or does not parse is one line naming it. The game itself falls back quietly where it
// can; this is where an author learns what is wrong. Run by `zigwalk --check-content` (with the
// map checker, for level -> maps) and by a CTest test on the shipped assets.
//
// Every fault is one line: "<file>: <entry>: <rule>", e.g.
//   json/dog.json: dog 3: suit 9 (from "suit": 903) is not in json/suit.json
#pragma once

#include <string>
#include <vector>

struct ContentReport {
    std::vector<std::string> faults;
    int entriesChecked = 0;
    bool ok() const { return faults.empty(); }
};

class ContentChecker {
public:
    // Reads the catalogues through the engine's file utilities and search paths.
    static ContentReport checkAll();
};
