// The page side of the program's sound, on the browser's main thread (the program's workers
// load this file too and skip it). One AudioContext for the page at the mixer's rate; the
// program's output plays into it either through the audio worklet that reads the mixer's ring
// (engine/runtime/backends/web/WebAudioOutput) or through SDL's script processor, which finds
// this context in Module.SDL2. Browsers start sound only after a gesture: until the context
// runs, a notice over the kit asks for a touch, and every touch, click or key tries to start it.
// A tap reports when each sound first leaves the page, for the tests and the latency bench.
if (typeof document !== 'undefined' && !Module['ENVIRONMENT_IS_PTHREAD']) {
  Module['drumkitAudio'] = (() => {
    const kSampleRate = 48000;
    // The page's ?audio=sdl picks SDL's web audio; it is the page's choice, not an option of
    // the program, so it is taken out of the program's arguments (the page makes every query
    // word one).
    let path = 'worklet';
    const args = Module['arguments'];
    const at = args ? args.indexOf('--audio') : -1;
    if (at >= 0) {
      if (args[at + 1] === 'sdl') path = 'sdl';
      args.splice(at, args[at + 1] && !args[at + 1].startsWith('--') ? 2 : 1);
    } else if (new URLSearchParams(location.search).get('audio') === 'sdl') {
      path = 'sdl';
    }
    const kNoticeText = 'Touch to start the sound';
    const kGestures = ['pointerdown', 'pointerup', 'touchstart', 'touchend', 'mousedown', 'keydown'];
    let context = null;
    let source = null; // the node whose output is the program's sound
    let ringNode = null;
    let notice = null;
    let worklet = null; // the promise of the worklet module
    let latencyWord = 0; // the output's word for the browser's latency in frames
    let ringHeader = 0; // the ring's header in the wasm memory, while the worklet plays it

    function showNotice(show) {
      if (show && !notice && document.body) {
        notice = document.createElement('div');
        notice.id = 'sound-notice';
        notice.textContent = kNoticeText;
        notice.setAttribute('role', 'status');
        Object.assign(notice.style, {
          position: 'fixed', left: '50%', top: '12%', transform: 'translateX(-50%)',
          padding: '0.5em 1.1em', borderRadius: '1.2em', background: 'rgba(0, 0, 0, 0.72)',
          color: '#fff', font: '600 18px/1.3 sans-serif', pointerEvents: 'none',
          userSelect: 'none', zIndex: '10', whiteSpace: 'nowrap',
        });
        document.body.appendChild(notice);
      } else if (!show && notice) {
        notice.remove();
        notice = null;
      }
    }

    function publishLatency() {
      if (!latencyWord || !context) return;
      const seconds = (context.baseLatency || 0) + (context.outputLatency || 0);
      Atomics.store(HEAP32, latencyWord >> 2, Math.round(seconds * context.sampleRate));
    }

    function onStateChange() {
      showNotice(context.state !== 'running');
      publishLatency();
    }

    function resume() {
      if (context && context.state === 'suspended') context.resume().catch(() => {});
    }

    function getContext() {
      if (context) return context;
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return null;
      context = new Context({ latencyHint: 'interactive', sampleRate: kSampleRate });
      context.addEventListener('statechange', onStateChange);
      for (const type of kGestures) window.addEventListener(type, resume, true);
      // SDL's audio plays into the same context when it is the chosen output.
      Module['SDL2'] = Module['SDL2'] || {};
      Module['SDL2'].audioContext = context;
      if (document.body) onStateChange();
      else document.addEventListener('DOMContentLoaded', onStateChange);
      return context;
    }

    function loadWorklet() {
      if (!worklet) {
        const url = new URL('audio-worklet.js', document.baseURI).href;
        worklet = context.audioWorklet.addModule(url);
      }
      return worklet;
    }

    // The worklet output: plays the ring at `header`/`samples` in the wasm memory and writes
    // the browser's latency into the 32-bit word at `latency`. False if the page has no audio
    // worklet (no AudioContext, not cross-origin isolated).
    function startRing(header, samples, latency) {
      const ctx = getContext();
      if (!ctx || !ctx.audioWorklet || typeof SharedArrayBuffer === 'undefined' ||
          !(HEAPU8.buffer instanceof SharedArrayBuffer)) {
        return false;
      }
      latencyWord = latency;
      ringHeader = header;
      loadWorklet().then(() => {
        ringNode = new AudioWorkletNode(ctx, 'drumkit-ring', {
          numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
          processorOptions: { memory: HEAPU8.buffer, header, samples },
        });
        ringNode.connect(ctx.destination);
        source = ringNode;
        publishLatency();
      }).catch((error) => console.error('audio: the worklet did not start:', error));
      return true;
    }

    function stopRing() {
      latencyWord = 0;
      ringHeader = 0;
      if (!ringNode) return;
      ringNode.port.postMessage('stop');
      ringNode.disconnect();
      if (source === ringNode) source = null;
      ringNode = null;
    }

    // SDL's output: its script processor, once SDL has made it.
    function sdlSource() {
      const sdl = Module['SDL2'];
      return sdl && sdl.audio && sdl.audio.scriptProcessorNode;
    }

    // A tap after the program's sound: resolves to { onsets, gaps, clear() }; each onset holds the
    // context time of a sound's first non-zero sample and that moment on performance.now()'s
    // clock, as the output reports it (getOutputTimestamp), i.e. when it leaves the page.
    async function tap() {
      const ctx = getContext();
      await loadWorklet();
      const node = source || sdlSource();
      if (!node) throw new Error('no sound output is playing');
      const tapNode = new AudioWorkletNode(ctx, 'drumkit-tap', {
        numberOfInputs: 1, numberOfOutputs: 1, outputChannelCount: [2],
      });
      const silent = ctx.createGain();
      silent.gain.value = 0;
      node.connect(tapNode);
      tapNode.connect(silent).connect(ctx.destination);
      const result = {
        onsets: [],
        gaps: [], // silences inside a sound, in frames
        clear() { result.onsets.length = 0; result.gaps.length = 0; },
        close() { node.disconnect(tapNode); tapNode.disconnect(); },
      };
      tapNode.port.onmessage = ({ data }) => {
        if (data.gapFrames) {
          result.gaps.push(data.gapFrames);
          return;
        }
        const stamp = ctx.getOutputTimestamp();
        result.onsets.push({
          contextTime: data.contextTime,
          performanceTime: stamp.performanceTime + (data.contextTime - stamp.contextTime) * 1000,
          receivedTime: performance.now(),
        });
      };
      return result;
    }

    // What plays and how it fares: the ring's counts, or SDL's buffer.
    function stats() {
      const ctx = context;
      const result = { state: ctx ? ctx.state : 'none', sampleRate: ctx ? ctx.sampleRate : 0 };
      if (ringNode && ringHeader) {
        const words = new Uint32Array(HEAPU8.buffer, ringHeader, 5);
        Object.assign(result, {
          path: 'worklet', queuedFrames: (words[0] - words[1]) >>> 0, readFrames: words[1],
          shortReads: words[2], missingFrames: words[3],
        });
      } else if (sdlSource()) {
        Object.assign(result, { path: 'sdl', bufferFrames: sdlSource().bufferSize });
      }
      return result;
    }

    return {
      // The sound path the page asks for: 'worklet' or 'sdl'.
      path,
      context: getContext,
      startRing,
      stopRing,
      tap,
      stats,
      // A sound output is connected (the worklet's node made, or SDL's processor).
      get playing() { return !!(ringNode || sdlSource()); },
      get running() { return !!context && context.state === 'running'; },
    };
  })();
}
