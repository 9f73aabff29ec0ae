// The JavaScript side of the node build (zigwalk-node.js): the key-value store's four calls, as
// the page's (zigwalk_web.js) over localStorage, here over a Map of this process. Node has no
// localStorage; the node build plays autoplay runs and replays, whose saves are thrown away with
// their temporary data directories anyway, so values live as long as the process.
mergeInto(LibraryManager.library, {
  $ZWNodeStore: {
    // Made at the first call: the library's objects are copied into the program as source text,
    // which keeps functions but not a Map.
    map: null,
    values: function () {
      if (!ZWNodeStore.map) ZWNodeStore.map = new Map();
      return ZWNodeStore.map;
    },
    toHeap: function (s) {
      var n = lengthBytesUTF8(s) + 1;
      var p = _malloc(n);
      if (p) stringToUTF8(s, p, n);
      return p;
    },
  },

  zw_store_available: function () {
    return 1;
  },

  // The stored value as a malloc'ed UTF-8 string (the caller frees it), 0 when absent.
  zw_store_get__deps: ['$ZWNodeStore', 'malloc'],
  zw_store_get: function (keyPtr, failedPtr) {
    HEAP32[failedPtr >> 2] = 0;
    var v = ZWNodeStore.values().get(UTF8ToString(keyPtr));
    return v === undefined ? 0 : ZWNodeStore.toHeap(v);
  },

  zw_store_set__deps: ['$ZWNodeStore'],
  zw_store_set: function (keyPtr, valuePtr) {
    ZWNodeStore.values().set(UTF8ToString(keyPtr), UTF8ToString(valuePtr));
    return 1;
  },

  zw_store_remove__deps: ['$ZWNodeStore'],
  zw_store_remove: function (keyPtr) {
    ZWNodeStore.values().delete(UTF8ToString(keyPtr));
    return 1;
  },
});
