// Files the web host's browser tests hand the page: a short song and a MIDI drum groove, made
// here byte by byte, and what the page keeps in its storage.

// A mono 16-bit WAV file of a 440 Hz sine, `seconds` long at 48 kHz.
export function sineWav(seconds = 0.5, rate = 48000) {
  const frames = Math.round(seconds * rate);
  const bytes = Buffer.alloc(44 + frames * 2);
  bytes.write('RIFF', 0);
  bytes.writeUInt32LE(36 + frames * 2, 4);
  bytes.write('WAVEfmt ', 8);
  bytes.writeUInt32LE(16, 16);
  bytes.writeUInt16LE(1, 20);  // PCM
  bytes.writeUInt16LE(1, 22);  // one channel
  bytes.writeUInt32LE(rate, 24);
  bytes.writeUInt32LE(rate * 2, 28);
  bytes.writeUInt16LE(2, 32);
  bytes.writeUInt16LE(16, 34);
  bytes.write('data', 36);
  bytes.writeUInt32LE(frames * 2, 40);
  for (let i = 0; i < frames; ++i) {
    bytes.writeInt16LE(Math.round(12000 * Math.sin((2 * Math.PI * 440 * i) / rate)), 44 + i * 2);
  }
  return bytes;
}

// A Standard MIDI File (format 0, 480 ticks a beat at 120 beats a minute: a beat is 0.5 s) of
// drum notes on channel 10: [note, velocity, beat] each, and one note no pad plays.
export function drumMidi(notes = [[36, 100, 0], [38, 90, 0.5], [42, 80, 1], [60, 80, 1.5]]) {
  const events = [];
  for (const [note, velocity, beat] of notes) {
    const tick = Math.round(beat * 480);
    events.push([tick, [0x99, note, velocity]], [tick + 60, [0x89, note, 0]]);
  }
  events.sort((a, b) => a[0] - b[0]);
  const track = [];
  const quantity = (n) => {
    const out = [n & 0x7f];
    while ((n >>= 7)) out.unshift((n & 0x7f) | 0x80);
    return out;
  };
  let last = 0;
  for (const [tick, message] of events) {
    track.push(...quantity(tick - last), ...message);
    last = tick;
  }
  track.push(0, 0xff, 0x2f, 0);
  const header = [0x4d, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xe0];
  const length = [track.length >>> 24, (track.length >>> 16) & 255, (track.length >>> 8) & 255,
                  track.length & 255];
  return Buffer.from([...header, 0x4d, 0x54, 0x72, 0x6b, ...length, ...track]);
}

// The page's data folder (the browser's storage), and the host's view of it.
export const host = {
  files: (page, folder = '/drumkit') =>
      page.evaluate((folder) => {
        try {
          return Module.drumkitHost.listFolder(folder);
        } catch (e) {
          return [];
        }
      }, folder),
  recordings: (page) => page.evaluate(() => Module.drumkitHost.recordings()),
  text: (page, file) =>
      page.evaluate((file) => new TextDecoder().decode(Module.drumkitHost.readFile(file)), file),
  onTop: (page) => page.evaluate(() => Module.drumkitHost.onTop()),
  openPanel: (page) => page.evaluate(() => Module.drumkitHost.openPanel()),
  writtenBack: (page) => page.evaluate(() => Module.drumkitHost.writtenBack()),
  storage: (page) => page.evaluate(() => ({...Module.drumkitHost.storage, waiters: undefined})),
};

// The menu bar's items, in design points (origin bottom left).
export const menu = {music: [55, 55], record: [895, 55], records: [1005, 55], gift: [1225, 55]};
