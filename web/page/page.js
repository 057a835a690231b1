// The page around the program: the emscripten Module it starts with, the loading and failure
// screens, the gestures a browser would otherwise take from the kit, full screen on a phone, and
// the service worker that keeps the build for offline play.
//
// Other scripts extend Module rather than replace it: push onto Module.preRun / Module.postRun,
// and read what the program prints from drumkitPage.log.
'use strict';

(function () {
  const startedAt = performance.now();
  const loadingScreen = document.getElementById('loading');
  const loadingBar = document.getElementById('loading-bar');
  const loadingStatus = document.getElementById('loading-status');
  const failureScreen = document.getElementById('failure');
  const canvas = document.getElementById('canvas');

  // Every line the program prints, with the page time it arrived at (tests read this).
  const kLogLimit = 20000;
  const log = [];
  function record(text) {
    log.push({t: performance.now(), text: String(text)});
    if (log.length > kLogLimit) log.splice(0, log.length - kLogLimit);
  }

  function fail(text) {
    document.getElementById('failure-text').textContent = text;
    failureScreen.hidden = false;
    loadingScreen.classList.add('done');
  }
  document.getElementById('failure-reload').addEventListener('click', () => location.reload());

  let runtimeReadyAt = null;
  function runtimeReady() {
    runtimeReadyAt = performance.now();
    loadingScreen.classList.add('done');
    registerServiceWorker();
  }

  // "--name" for each query word "name", "--name value" for "name=value": the web program takes
  // the desktop program's options, so "?log-events" turns on its event log.
  function argumentsFromQuery() {
    const args = [];
    for (const [name, value] of new URLSearchParams(location.search)) {
      if (!/^[a-z][a-z0-9-]*$/.test(name)) continue;
      args.push('--' + name);
      if (value !== '') args.push(value);
    }
    return args;
  }

  const Module = (window.Module = window.Module || {});
  Module.canvas = canvas;
  if (!Module.arguments) Module.arguments = argumentsFromQuery();
  Module.print = (text) => {
    record(text);
    console.log(text);
  };
  Module.printErr = (text) => {
    record(text);
    console.warn(text);
  };
  Module.preRun = Module.preRun || [];
  Module.postRun = Module.postRun || [];
  Module.postRun.push(runtimeReady);
  Module.setStatus = (text) => {
    // emscripten reports the data package as "Downloading data... (done/total)".
    const m = /\((\d+)\/(\d+)\)/.exec(text || '');
    if (m && Number(m[2]) > 0) loadingBar.style.width = (100 * m[1] / m[2]).toFixed(1) + '%';
    if (text) loadingStatus.textContent = text.replace(/\s*\(\d+\/\d+\)$/, '').replace('...', '…');
  };
  // The program's code compiles as it downloads (the page asked for it with its first bytes).
  // Its threads' workers each run the program's script too: handed as one copy in memory they
  // need not ask the server for it again, one by one.
  const programScript = fetch('index.js', {credentials: 'same-origin'})
      .then((response) => (response.ok ? response.blob() : null))
      .catch(() => null);
  Module.instantiateWasm = (imports, receiveInstance) => {
    const url = 'index.wasm';
    const response = fetch(url, {credentials: 'same-origin'});
    const streamed = WebAssembly.instantiateStreaming(response, imports)
        .catch((error) => {
          console.warn('the program\'s code did not compile as it came (' + error + ')');
          return fetch(url, {credentials: 'same-origin'})
              .then((response) => response.arrayBuffer())
              .then((bytes) => WebAssembly.instantiate(bytes, imports));
        });
    Promise.all([streamed, programScript]).then(([{instance, module}, script]) => {
      if (script) Module.mainScriptUrlOrBlob = script;
      receiveInstance(instance, module);
    }, (error) => {
      record('the program\'s code did not load: ' + error);
      fail('The kit\'s code did not load (' + error + '). Reload the page to try again.');
    });
    return {};  // the exports arrive with receiveInstance
  };
  Module.onAbort = (what) => {
    record('abort: ' + what);
    fail('The kit stopped (' + what + '). Reload the page to start it again.');
  };

  // The program draws with WebGL through SDL, which asks the canvas for this context when it
  // opens the window; made now, while the program downloads, SDL finds it ready instead of
  // waiting for the browser to make it. The attributes are those SDL's renderer asks for.
  canvas.getContext('webgl', {alpha: false, depth: true, stencil: false, antialias: false});

  // The program reads its stored folder back from IndexedDB before main() (web/js/host.js), and
  // opening the database takes a tenth of a second, far more on a loaded machine: it opens now,
  // while the program downloads, the way the program's file system (IDBFS) opens it, and
  // host.js hands it over when the name, version and store are the ones IDBFS uses.
  const storedFolder = {name: '/drumkit', version: 21, store: 'FILE_DATA'};
  storedFolder.opened = new Promise((resolve) => {
    let request;
    try {
      request = indexedDB.open(storedFolder.name, storedFolder.version);
    } catch (e) {
      resolve(null);  // the program's own opening reports it
      return;
    }
    request.onupgradeneeded = () => {
      const db = request.result;
      const store = db.objectStoreNames.contains(storedFolder.store)
          ? request.transaction.objectStore(storedFolder.store)
          : db.createObjectStore(storedFolder.store);
      if (!store.indexNames.contains('timestamp')) {
        store.createIndex('timestamp', 'timestamp', {unique: false});
      }
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => resolve(null);
  });
  Module.storedFolder = storedFolder;

  if (typeof WebAssembly !== 'object') {
    fail('This browser has no WebAssembly.');
  } else if (!window.crossOriginIsolated) {
    fail('The page was served without cross-origin isolation, so the browser withholds the ' +
         'shared memory the kit\'s threads need. Serve it with the COOP and COEP headers ' +
         '(scripts/web.sh does).');
  }

  // Nothing on the kit selects text, opens a menu, scrolls or zooms; form fields still work.
  const isField = (target) =>
      target instanceof Element && target.closest('input, textarea, select, [contenteditable]');
  for (const type of ['contextmenu', 'selectstart', 'dragstart']) {
    document.addEventListener(type, (e) => {
      if (!isField(e.target)) e.preventDefault();
    });
  }
  document.addEventListener('touchmove', (e) => {
    if (!isField(e.target)) e.preventDefault();
  }, {passive: false});
  // Measured in chromium: a finger's moves reach the program's canvas only while the document
  // listens for the touch's start and end as well; without these, a drag on a fader arrives as a
  // press and a release at the same point.
  for (const type of ['touchstart', 'touchend', 'touchcancel']) {
    document.addEventListener(type, () => {}, {capture: true, passive: true});
  }
  for (const type of ['gesturestart', 'gesturechange', 'gestureend']) {
    document.addEventListener(type, (e) => e.preventDefault(), {passive: false});
  }
  document.addEventListener('wheel', (e) => {
    if (e.ctrlKey) e.preventDefault();  // a trackpad's pinch
  }, {passive: false});

  // In a phone's browser tab the first touch on the kit takes the whole screen and holds it in
  // landscape; installed from the home screen it starts that way.
  const phone = matchMedia('(pointer: coarse)');
  const installed = matchMedia('(display-mode: fullscreen), (display-mode: standalone)');
  canvas.addEventListener('touchend', function goFullScreen() {
    if (!phone.matches || installed.matches || !document.fullscreenEnabled) return;
    canvas.removeEventListener('touchend', goFullScreen);
    if (document.fullscreenElement) return;
    document.documentElement.requestFullscreen({navigationUI: 'hide'})
        .then(() => screen.orientation && screen.orientation.lock &&
                    screen.orientation.lock('landscape'))
        .catch(() => {});
  });

  // Registered once the program has its files, so the worker's copies are answered from the
  // browser's cache (the server says 304) instead of fetching every byte a second time.
  let serviceWorker = null;
  function registerServiceWorker() {
    if (!('serviceWorker' in navigator) || serviceWorker) return;
    serviceWorker = navigator.serviceWorker.register('sw.js').catch((e) => {
      record('service worker: ' + e.message);
      return null;
    });
  }

  window.drumkitPage = {
    log,
    startedAt,
    get runtimeReadyAt() { return runtimeReadyAt; },
    // Resolves with the registration once the service worker holds every file of this build.
    offlineReady() {
      if (!('serviceWorker' in navigator)) return Promise.reject(new Error('no service worker'));
      return navigator.serviceWorker.ready;
    },
  };
})();
