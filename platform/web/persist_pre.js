// Run before the game's main (linked with --pre-js into the page's zigwalk.js): the replays folder
// (the last run, each planet's best run that the ghost plays) lives in IndexedDB, so it outlasts
// the page like the saves in localStorage do. The rest of /data (analytics, share pictures) is the
// visit's own. The game starts once the stored replays are back in the folder; a browser without
// IndexedDB (some private windows) starts with an empty folder, which then lasts the visit.
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  var folder = '/data/replays';
  try { FS.mkdir('/data'); } catch (e) { /* already there */ }
  try { FS.mkdir(folder); } catch (e) { /* already there */ }
  try {
    FS.mount(IDBFS, {}, folder);
  } catch (e) {
    console.warn('replays: not kept after this visit: ' + e);
    return;
  }
  Module['zwReplaysMounted'] = true;
  addRunDependency('zw-replays');
  FS.syncfs(true, function (err) {
    if (err) console.warn('replays: the stored ones could not be read: ' + err);
    removeRunDependency('zw-replays');
  });
  // A page put away may be closed without another word: what is written goes out then too.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden' && Module['zwPersistFiles']) Module['zwPersistFiles']();
  });
});
