// Prepended to zigwalk-node.js: the program sees node's environment (ZW_REPLAY_TRACE, TMPDIR,
// ZIGWALK_DATA_DIR, HOME, ...) as the native executable sees its own; emscripten's runtime
// otherwise hands main() a fixed set of its own.
var Module = typeof Module !== 'undefined' ? Module : {};
Module['preRun'] = (Module['preRun'] || []).concat([function () {
  for (var name in process.env) ENV[name] = process.env[name];
}]);
