// The processors on the browser's audio thread.
//
// drumkit-ring plays the mixer's ring (engine/runtime/backends/web/WebAudioRing.h) from the
// shared wasm memory: the header's words are [writtenFrames, readFrames, shortReads,
// missingFrames, capacityFrames], frame counts that wrap at 2^32; the samples are interleaved
// stereo floats. Each render quantum takes what is there, plays silence for the rest (counted
// as a short read), publishes the new read count and wakes the writer waiting on it.
//
// drumkit-tap passes its input through and reports each onset: the first non-zero sample after
// a stretch of silence, as a time on the context's clock; and each gap: a run of silence inside
// a sound, too long to be a wave crossing zero (a buffer the output did not fill in time).

const kWritten = 0;
const kRead = 1;
const kShortReads = 2;
const kMissing = 3;
const kCapacity = 4;

class RingReader extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const { memory, header, samples } = options.processorOptions;
    this.words = new Uint32Array(memory, header, 5);
    this.wake = new Int32Array(memory, header, 5); // Atomics.notify takes only Int32Array
    this.capacity = this.words[kCapacity];
    this.samples = new Float32Array(memory, samples, this.capacity * 2);
    this.running = true;
    this.port.onmessage = (event) => {
      if (event.data === 'stop') this.running = false;
    };
  }

  process(inputs, outputs) {
    const channels = outputs[0];
    const left = channels[0];
    const right = channels.length > 1 ? channels[1] : null;
    const frameCount = left.length;
    const words = this.words;
    const start = Atomics.load(words, kRead);
    const queued = (Atomics.load(words, kWritten) - start) >>> 0;
    const count = Math.min(queued, frameCount);
    const mask = this.capacity - 1;
    const samples = this.samples;
    for (let i = 0; i < count; i++) {
      const at = ((start + i) & mask) * 2;
      left[i] = samples[at];
      if (right) right[i] = samples[at + 1];
    }
    for (let i = count; i < frameCount; i++) {
      left[i] = 0;
      if (right) right[i] = 0;
    }
    if (count < frameCount) {
      Atomics.add(words, kShortReads, 1);
      Atomics.add(words, kMissing, frameCount - count);
    }
    Atomics.store(words, kRead, (start + count) >>> 0);
    Atomics.notify(this.wake, kRead);
    return this.running;
  }
}

class OnsetTap extends AudioWorkletProcessor {
  constructor(options) {
    super();
    // Frames of silence that end a sound, so its ringing tail is not a new onset.
    this.quietFrames = (options.processorOptions && options.processorOptions.quietFrames) || 2400;
    this.silentFor = this.quietFrames;
    this.gapFrames = 32;
  }

  process(inputs, outputs) {
    const input = inputs[0];
    const output = outputs[0];
    const frameCount = output[0].length;
    for (let c = 0; c < output.length; c++) {
      if (input[c]) output[c].set(input[c]);
      else output[c].fill(0);
    }
    for (let i = 0; i < frameCount; i++) {
      let loud = false;
      for (let c = 0; c < input.length; c++) {
        if (input[c][i] !== 0) loud = true;
      }
      if (!loud) {
        this.silentFor++;
        continue;
      }
      if (this.silentFor >= this.quietFrames) {
        this.port.postMessage({ contextTime: currentTime + i / sampleRate, frame: currentFrame + i });
      } else if (this.silentFor >= this.gapFrames) {
        this.port.postMessage({ gapFrames: this.silentFor, frame: currentFrame + i });
      }
      this.silentFor = 0;
    }
    return true;
  }
}

registerProcessor('drumkit-ring', RingReader);
registerProcessor('drumkit-tap', OnsetTap);
