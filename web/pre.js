// The page's side of the browser build, run before the game starts.
// - The address's parameters become the command line: ?title=pipeline&level=2&autoplay is
//   --title pipeline --level 2 --autoplay (a parameter without a value is a flag; autoplay=touch
//   is --autoplay=touch).
// - Saved progress lives in /save, kept in the browser's IndexedDB: read back before the game
//   starts, written back after every committed write (Module.gwSync, called by the store).
// - The log goes to the console, line for line.
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  var params = new URLSearchParams(window.location.search);
  var args = [];
  params.forEach(function (value, name) {
    if (!/^[a-z][a-z-]*$/.test(name)) return;  // only names a flag could have
    if (name === 'autoplay' && value === 'touch') { args.push('--autoplay=touch'); return; }
    args.push('--' + name);
    if (value !== '') args.push(value);
  });
  // The game's window is the page: its size in CSS pixels (the game scales to it and follows it).
  if (!params.has('size')) {
    var w = Math.max(320, Math.round(window.innerWidth || 1280));
    var h = Math.max(200, Math.round(window.innerHeight || 720));
    args.push('--size', w + 'x' + h);
  }
  Module.arguments = args;
  Module.print = function (line) { console.log(line); };
  Module.printErr = function (line) { console.log(line); };
  if (!Module.canvas) Module.canvas = document.getElementById('canvas');

  // A copy lists the save folder, then reads each file it has to store while IndexedDB answers;
  // a file the store removed in between (SQLite's -wal and -shm when it closes, at the end of a
  // run) fails that copy with "no such file", though nothing is wrong: the folder is listed
  // afresh and copied again. Any other failure, or one that keeps coming, is said in the log.
  var syncing = false, again = false, vanished = 0;
  Module.gwSync = function () {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      var gone = err && err.errno === 44;  // ENOENT, as the browser build's C library numbers it
      if (gone && vanished < 3) {
        vanished++;
        again = true;
      } else if (err) {
        console.log('progress could not be written to the browser storage: ' + (gone ? 'a file went while it was copied' : err.message || err));
      }
      if (!err) vanished = 0;
      if (again) { again = false; Module.gwSync(); }
    });
  };
  Module.preRun = (Module.preRun || []).concat([function () {
    FS.mkdir('/save');
    FS.mount(IDBFS, {}, '/save');
    ENV.XDG_DATA_HOME = '/save';
    addRunDependency('saved-progress');
    FS.syncfs(true, function (err) {
      if (err) console.log('saved progress could not be read from the browser storage: ' + err);
      Module.gwSaveLoaded = true;  // the page's tests wait for this
      removeRunDependency('saved-progress');
    });
  }]);
  // A closing or hidden tab writes what the store wrote last once more.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden' && Module.gwSync) Module.gwSync();
  });
})();
