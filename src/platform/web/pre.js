// Runs before the program starts: the save folder is IndexedDB-backed (IDBFS) and is read
// from the browser's storage before main(), so the settings store opens on the saved file.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var folder = '/save';
  // The connection IDBFS keeps is forgotten when the browser closes it (site data cleared,
  // storage evicted) or another page needs a new version, so the next copy opens it anew; a
  // write transaction the browser aborts (a full storage) is reported to the game, since IDBFS
  // itself waits for it for ever.
  var getDB = IDBFS.getDB;
  IDBFS.getDB = function (name, callback) {
    getDB(name, function (error, db) {
      if (!error && db && !db.dorimbaWatched) {
        db.dorimbaWatched = true;
        var forget = function () {
          if (IDBFS.dbs[name] === db) delete IDBFS.dbs[name];
          try { db.close(); } catch (ignored) {}
        };
        db.addEventListener('close', forget);
        db.addEventListener('versionchange', forget);
        var transaction = db.transaction;
        db.transaction = function (stores, mode) {
          var made = transaction.call(db, stores, mode);
          if (mode === 'readwrite' && typeof _dorimba_page_storage_aborted === 'function') {
            made.addEventListener('abort', function () {
              var text = String((made.error && (made.error.name || made.error.message)) || 'AbortError');
              var length = lengthBytesUTF8(text) + 1;
              var pointer = _malloc(length);
              stringToUTF8(text, pointer, length);
              _dorimba_page_storage_aborted(pointer);
              _free(pointer);
            });
          }
          return made;
        };
      }
      callback(error, db);
    });
  };
  // A copy never replaces a file the storage holds in a newer state: that one was written by
  // another tab (or this page in another life) after what this page has.
  var reconcile = IDBFS.reconcile;
  IDBFS.reconcile = function (src, dst, callback) {
    if (src.type !== 'local' || dst.type !== 'remote') return reconcile(src, dst, callback);
    var entries = {};
    Object.keys(src.entries).forEach(function (key) {
      var mine = src.entries[key];
      var stored = dst.entries[key];
      if (stored && stored.timestamp && mine.timestamp && stored.timestamp.getTime() > mine.timestamp.getTime() &&
          FS.isFile(mine.mode)) {
        console.warn('dorimba: ' + key + ' is newer in the browser storage; this page does not replace it');
        entries[key] = stored;
        return;
      }
      entries[key] = mine;
    });
    return reconcile(Object.assign({}, src, { entries: entries }), dst, callback);
  };
  // One tab plays at a time: the save folder belongs to the tab that holds this lock for its
  // life. A tab opened while another plays is told so and may take over (see shell.html); the
  // tab it was taken from stops saving.
  if (navigator.locks && navigator.locks.request) {
    addRunDependency('dorimba-save-lock');
    var takeOver = false;
    try {
      takeOver = sessionStorage.getItem('dorimba-take-over') === '1';
      sessionStorage.removeItem('dorimba-take-over');
    } catch (ignored) {}
    var settled = false;
    var settle = function (state) {
      Module['dorimbaSaveLock'] = state;
      if (!settled) {
        settled = true;
        removeRunDependency('dorimba-save-lock');
      }
    };
    navigator.locks.request('dorimba-save-folder', takeOver ? { steal: true } : { ifAvailable: true }, function (lock) {
      settle(lock ? 'held' : 'busy');
      // Held until the page goes.
      return lock ? new Promise(function () {}) : null;
    }).catch(function (error) {
      if (!settled) {
        settle('unavailable');
        return;
      }
      // Another tab took the folder over.
      Module['dorimbaSaveLock'] = 'lost';
      if (typeof _dorimba_page_lock_lost === 'function') _dorimba_page_lock_lost();
    });
  }
  FS.mkdir(folder);
  FS.mount(IDBFS, {}, folder);
  addRunDependency('dorimba-save-folder');
  FS.syncfs(true, function (error) {
    if (error) {
      // The game still starts: its store runs from the empty folder and says so in its log.
      console.error('dorimba: saved progress could not be read from the browser storage: ' + error);
    }
    removeRunDependency('dorimba-save-folder');
  });
});
