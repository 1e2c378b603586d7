// Runs before the program starts: the save folder is IndexedDB-backed (IDBFS) and is read
// from the browser's storage before main(), so the settings store opens on the saved file.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var folder = '/save';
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
