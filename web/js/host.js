// The page's side of the web host (webhost/WebHost.h), run before the program starts:
//   - the data folder (recordings, settings, the take journal, the user's songs) kept in
//     IndexedDB: read back before main() runs, and written back at the end of every task that
//     changed it (a save, a journal checkpoint, a removal), and at once when the page is hidden
//     or closed;
//   - songs and MIDI files from the file pickers beside the panels and from drops on the page;
//   - recordings downloaded as WAV or MIDI files;
//   - Web MIDI inputs, each message with its own timestamp.
// Only the page's thread runs it; the program's workers load this file too and skip it.
(function () {
  if (typeof document === 'undefined') return;

  const DATA = '/drumkit';
  const SCRATCH = '/tmp/drumkit-host';
  const PANEL = {none: 0, songs: 1, recordings: 2, settings: 3};

  // What the write-back has done, for the page's tests and the console.
  const storage = {
    loaded: false,
    writeBacks: 0,      // finished
    lastWriteBackMs: 0,
    failures: 0,
    running: false,
    again: false,       // a change came while one ran: one more when it ends
    scheduled: false,
    waiters: [],        // resolved when nothing is left to write back
  };

  function log(...args) {
    console.log('drumkit host:', ...args);
  }

  function writeBack() {
    if (!storage.loaded) return;
    if (storage.running) {
      storage.again = true;
      return;
    }
    storage.running = true;
    const started = performance.now();
    FS.syncfs(false, function (error) {
      storage.running = false;
      storage.lastWriteBackMs = performance.now() - started;
      if (error) {
        storage.failures++;
        log('the files could not be written to the browser\'s storage:', error);
      } else {
        storage.writeBacks++;
      }
      if (storage.again) {
        storage.again = false;
        writeBack();
      } else {
        const waiters = storage.waiters.splice(0);
        waiters.forEach((resolve) => resolve());
      }
    });
  }

  // After the task that changed the folder: a save writes, flushes and renames in one go.
  function changed(path) {
    if (typeof path !== 'string' || !(path === DATA || path.startsWith(DATA + '/'))) return;
    if (storage.scheduled) return;
    storage.scheduled = true;
    setTimeout(function () {
      storage.scheduled = false;
      writeBack();
    }, 0);
  }

  // Every change to the folder passes through these; the program's own durability points (a
  // journal's flush, a save's rename) are among them.
  function watchChanges() {
    const streamPath = (stream) => stream && stream.path;
    const wrap = (name, pathsOf) => {
      const original = FS[name];
      FS[name] = function () {
        const result = original.apply(this, arguments);
        pathsOf(arguments).forEach(changed);
        return result;
      };
    };
    wrap('write', (a) => [streamPath(a[0])]);
    wrap('rename', (a) => [a[0], a[1]]);
    wrap('unlink', (a) => [a[0]]);
    wrap('rmdir', (a) => [a[0]]);
    wrap('mkdir', (a) => [a[0]]);
    wrap('truncate', (a) => [typeof a[0] === 'string' ? a[0] : null]);
    wrap('ftruncate', (a) => {
      const stream = FS.getStream(a[0]);
      return [streamPath(stream)];
    });
  }

  Module.preRun = [].concat(Module.preRun || []);
  Module.preRun.push(function () {
    FS.mkdir(DATA);
    FS.mount(IDBFS, {}, DATA);
    FS.mkdirTree(SCRATCH);
    addRunDependency('drumkit-storage');
    // The page opened the database while the program downloaded (web/page/page.js); IDBFS
    // takes it when it was opened as IDBFS opens it, else opens its own.
    const early = Module.storedFolder;
    const fits = early && early.name === DATA && early.version === IDBFS.DB_VERSION &&
        early.store === IDBFS.DB_STORE_NAME;
    (fits ? early.opened : Promise.resolve(null)).then(function (db) {
      if (db && !IDBFS.dbs[DATA]) IDBFS.dbs[DATA] = db;
      else if (db) db.close();
      FS.syncfs(true, function (error) {
        if (error) log('the stored files could not be read:', error);
        storage.loaded = true;
        watchChanges();
        removeRunDependency('drumkit-storage');
      });
    });
  });

  function pageHidden() {
    if (!storage.loaded) return;
    if (typeof Module._drumkit_host_page_hidden === 'function') Module._drumkit_host_page_hidden();
    writeBack();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') pageHidden();
  });
  window.addEventListener('pagehide', pageHidden);

  // A reply from the program: "1" or "0", a tab, the file made, a tab, the message.
  function call(name, args) {
    const reply = ccall(name, 'string', args.map(() => 'string'), args) || '0\t\t';
    const [ok, path, ...message] = reply.split('\t');
    return {ok: ok === '1', path: path, message: message.join('\t')};
  }

  // The program's functions answer once its runtime is up and its host is made.
  function hostReady() {
    return typeof runtimeInitialized !== 'undefined' && runtimeInitialized &&
        Module._drumkit_host_open_panel() >= 0;
  }

  let staged = 0;
  function stage(bytes, name) {
    const folder = SCRATCH + '/in-' + (++staged);
    FS.mkdirTree(folder);
    const path = folder + '/' + name.replace(/\//g, '_');
    FS.writeFile(path, new Uint8Array(bytes));
    return path;
  }

  function isMidiFile(file) {
    return /\.(mid|midi|smf)$/i.test(file.name) || /midi/i.test(file.type);
  }

  // Songs go to the songs folder, MIDI files become recordings; each answer shows on the kit.
  async function takeFiles(files) {
    const outcomes = [];
    for (const file of Array.from(files)) {
      const bytes = await file.arrayBuffer();
      if (!hostReady()) {
        log('the kit is not ready for "' + file.name + '" yet');
        continue;
      }
      const path = stage(bytes, file.name);
      const outcome = isMidiFile(file) ? call('drumkit_host_import_midi', [path])
                                       : call('drumkit_host_add_song', [path, file.name]);
      try {
        FS.rmdir(path.slice(0, path.lastIndexOf('/')));  // the program took the file
      } catch (e) {
        log('the staging folder of "' + file.name + '" stays:', e);
      }
      log(outcome.message);
      outcomes.push(outcome);
      writeBack();
    }
    return outcomes;
  }

  function download(recording, format) {
    const outcome = call('drumkit_host_export', [recording, format]);
    log(outcome.message);
    if (!outcome.ok) return outcome;
    const bytes = FS.readFile(outcome.path);
    FS.unlink(outcome.path);
    const type = format === 'wav' ? 'audio/wav' : 'audio/midi';
    const url = URL.createObjectURL(new Blob([bytes], {type: type}));
    const link = document.createElement('a');
    link.href = url;
    link.download = outcome.path.split('/').pop();
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    return outcome;
  }

  function recordings() {
    const text = ccall('drumkit_host_recordings', 'string', [], []) || '';
    return text ? text.split('\n') : [];
  }

  // The tools beside the panels: the pickers by the songs and the recordings, the export list.
  const ui = {};
  const STYLE = `
    #drumkit-host-tools { position: fixed; top: 8px; right: 8px; z-index: 20; display: flex;
      gap: 8px; font: 15px sans-serif; }
    #drumkit-host-tools button, #drumkit-host-exports button { font: inherit; padding: 8px 12px;
      border-radius: 8px; border: 1px solid #ffc850; background: rgba(20, 20, 20, 0.85);
      color: #fff; touch-action: manipulation; }
    #drumkit-host-exports { position: fixed; top: 56px; right: 8px; z-index: 21; max-height: 70vh;
      overflow-y: auto; background: rgba(20, 20, 20, 0.92); color: #fff; border-radius: 8px;
      padding: 8px; font: 15px sans-serif; touch-action: pan-y; }
    #drumkit-host-exports div { display: flex; gap: 6px; align-items: center; margin: 4px 0; }
    #drumkit-host-exports span { flex: 1; margin-right: 8px; white-space: nowrap; }
    .drumkit-host-hidden { display: none !important; }`;

  function element(tag, attributes, parent) {
    const node = document.createElement(tag);
    Object.assign(node, attributes);
    if (parent) parent.appendChild(node);
    return node;
  }

  function picker(id, accept) {
    const input = element('input', {id: id, type: 'file', multiple: true, accept: accept},
                          document.body);
    input.classList.add('drumkit-host-hidden');
    input.addEventListener('change', function () {
      const files = Array.from(input.files);
      input.value = '';
      takeFiles(files);
    });
    return input;
  }

  function showExports() {
    const list = ui.exports;
    list.replaceChildren();
    const names = recordings();
    if (!names.length) element('div', {textContent: 'No recordings yet'}, list);
    for (const name of names) {
      const row = element('div', {}, list);
      element('span', {textContent: name}, row);
      element('button', {textContent: 'WAV', onclick: () => download(name, 'wav')}, row);
      element('button', {textContent: 'MIDI', onclick: () => download(name, 'mid')}, row);
    }
    list.classList.remove('drumkit-host-hidden');
  }

  function buildTools() {
    element('style', {textContent: STYLE}, document.head);
    ui.songPicker = picker('drumkit-song-picker', 'audio/*,.ogg,.oga,.mp3,.flac,.wav,.opus');
    ui.midiPicker = picker('drumkit-midi-picker', '.mid,.midi,audio/midi,audio/x-midi');
    ui.tools = element('div', {id: 'drumkit-host-tools'}, document.body);
    ui.addSongs = element('button', {id: 'drumkit-add-songs', textContent: 'Add songs…',
                                     onclick: () => ui.songPicker.click()}, ui.tools);
    ui.importMidi = element('button', {id: 'drumkit-import-midi', textContent: 'Import MIDI…',
                                       onclick: () => ui.midiPicker.click()}, ui.tools);
    ui.exportButton = element('button', {id: 'drumkit-export', textContent: 'Export…',
                                         onclick: () => ui.exports.classList.contains(
                                             'drumkit-host-hidden') ? showExports()
                                             : ui.exports.classList.add('drumkit-host-hidden')},
                              ui.tools);
    ui.exports = element('div', {id: 'drumkit-host-exports'}, document.body);
    ui.exports.classList.add('drumkit-host-hidden');
  }

  let shownPanel = -1;
  function showToolsFor(panel) {
    if (panel === shownPanel) return;
    shownPanel = panel;
    const show = (node, visible) => node.classList.toggle('drumkit-host-hidden', !visible);
    show(ui.addSongs, panel === PANEL.songs);
    show(ui.importMidi, panel === PANEL.recordings);
    show(ui.exportButton, panel === PANEL.recordings);
    show(ui.tools, panel === PANEL.songs || panel === PANEL.recordings);
    if (panel !== PANEL.recordings) show(ui.exports, false);
  }

  function watchPanels() {
    setInterval(function () {
      if (hostReady()) showToolsFor(Module._drumkit_host_open_panel());
    }, 150);
  }

  // Files dropped anywhere on the page.
  function takeDrops() {
    document.addEventListener('dragover', function (event) {
      event.preventDefault();
      if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
    });
    document.addEventListener('drop', function (event) {
      event.preventDefault();
      if (event.dataTransfer && event.dataTransfer.files.length) {
        takeFiles(event.dataTransfer.files);
      }
    });
  }

  // Every MIDI input that is or comes later; a message goes to the program as it arrives,
  // stamped with the time the browser gave it (performance.now()'s clock, in seconds).
  function listenToMidi() {
    if (!navigator.requestMIDIAccess) return;
    const listen = (input) => {
      input.onmidimessage = function (event) {
        if (!hostReady() || !event.data || !event.data.length) return;
        ccall('drumkit_host_midi', null, ['array', 'number', 'number'],
              [event.data, event.data.length, event.timeStamp / 1000]);
      };
    };
    navigator.requestMIDIAccess({sysex: false}).then(function (access) {
      access.inputs.forEach(listen);
      access.onstatechange = function (event) {
        if (event.port && event.port.type === 'input' && event.port.state === 'connected') {
          listen(event.port);
        }
      };
      log('MIDI inputs:', Array.from(access.inputs.values()).map((i) => i.name).join(', ') ||
          'none yet');
    }, function (error) {
      log('no MIDI here:', error && error.message ? error.message : error);
    });
  }

  function start() {
    buildTools();
    showToolsFor(PANEL.none);
    watchPanels();
    takeDrops();
    listenToMidi();
  }
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }

  // For the page's tests and the console.
  Module.drumkitHost = {
    storage: storage,
    dataFolder: DATA,
    takeFiles: takeFiles,
    download: download,
    recordings: recordings,
    // Resolves when every change so far is in the browser's storage.
    writtenBack: function () {
      return new Promise(function (resolve) {
        if (!storage.running && !storage.scheduled && !storage.again) return resolve();
        storage.waiters.push(resolve);
      });
    },
    // Whether the play surface is on stage, and what the back key would close there.
    kitShown: () => hostReady() && Module._drumkit_host_kit_shown() === 1,
    onTop: () => ccall('drumkit_host_on_top', 'string', [], []),
    openPanel: () => (hostReady() ? Module._drumkit_host_open_panel() : -1),
    // The MIDI hits played since the last call: {pad, velocity, sample} each.
    midiHits: function () {
      const text = ccall('drumkit_host_midi_hits', 'string', [], []) || '';
      return text.split('\n').filter(Boolean).map(function (line) {
        const [pad, velocity, sample] = line.split(' ').map(Number);
        return {pad: pad, velocity: velocity, sample: sample};
      });
    },
    readFile: (path) => FS.readFile(path),
    listFolder: (path) => FS.readdir(path).filter((name) => name !== '.' && name !== '..'),
  };
})();
