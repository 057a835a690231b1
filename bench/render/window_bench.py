#!/usr/bin/env python3
"""The program in a real window under Xvfb, measured from outside, each figure beside its
baseline from the same run (runs interleaved):

  idle CPU      % of one core over 5 s with the kit at rest, against the smallest SDL program
                that clears and presents every frame, and against --draw-inline (every frame
                drawn, the input thread waiting for it: the way the loop used to be)
  input wait    clicks injected through the X test extension while pads bounce; from the moment
                the injector sent the press to the moment the app handled it (the monotonic
                time --log-events prints; it includes the trip through the X server):
                median, p90, p99, max
  playing CPU   % of one core over 5 s while a pad is clicked every 100 ms (the bounce, the
                head's glow), against the smallest SDL program that clears and presents every
                frame, clicked the same way on the same display; that program once more with the
                software GL on as many threads as drumkit gives it, to show what its own threads
                cost
  start-up      from exec to the first frame shown (the splash) and to the kit on stage (touch
                enabled), through the splash and the fade, from the times --log-events prints,
                beside the floor: a bare SDL window's first frame plus the 2.5 s of splash and
                fade the app asks for (and another build's drumkit when given)

  window_bench.py BUILD_DIR [--rounds N] [--only idle|playing|input|startup]
                  [--startup-baseline OTHER_DRUMKIT]
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

PADS = ["640,210", "460,360", "820,360", "370,530", "910,530", "280,230", "1000,230",
        "170,440", "1110,440"]
STAGE = re.compile(r"scene (\w+) \(\w+\) on stage t=([0-9.]+)")
FIRST_SHOWN = re.compile(r"first frame shown t=([0-9.]+)")
LOADS_DONE = re.compile(r"loads done t=([0-9.]+)")
TOUCH = re.compile(r"touch began id=\d+ at \(([0-9.]+), ([0-9.]+)\) t=([0-9.]+)")


def start_xvfb():
    for n in range(90, 140):
        if os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
            continue
        xvfb = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x720x24", "-nolisten",
                                 "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                return xvfb, f":{n}"
            time.sleep(0.05)
        xvfb.kill()
    sys.exit("window_bench: cannot start Xvfb")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Bench:
    def __init__(self, build, display):
        self.build = build
        self.drumkit = os.path.join(build, "drumkit")
        self.min_present = os.path.join(build, "bench/render/min_present")
        self.inject = os.path.join(build, "bench/render/inject_clicks")
        self.env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        self.env.pop("SDL_VIDEODRIVER", None)
        self.data = tempfile.mkdtemp(prefix="window-bench-")
        self.music = os.path.join(self.data, "no-music")
        os.makedirs(self.music)

    def app(self, extra, log=None):
        return subprocess.Popen([self.drumkit, "--data-dir", self.data, "--music-dir",
                                 self.music] + extra, env=self.env, stdout=subprocess.DEVNULL,
                                stderr=log if log else subprocess.DEVNULL, text=True)

    def warm_up(self):
        # The first run writes the first-run defaults; every measured run is a later run.
        p = self.app([])
        time.sleep(4)
        stop(p)

    def idle(self, rounds):
        kinds = [("minimal SDL program (clear + present each frame)", None),
                 ("drumkit, frames only when something changes", []),
                 ("drumkit --draw-inline (every frame drawn)", ["--draw-inline"])]
        results = {name: [] for name, _ in kinds}
        for _ in range(rounds):
            for name, extra in kinds:
                p = (subprocess.Popen([self.min_present], env=self.env) if extra is None
                     else self.app(extra))
                time.sleep(5.0)  # start-up, the fly-in, settling
                c0, t0 = cpu_seconds(p.pid), time.monotonic()
                time.sleep(5.0)
                c1, t1 = cpu_seconds(p.pid), time.monotonic()
                stop(p)
                results[name].append(100.0 * (c1 - c0) / (t1 - t0))
        print("idle CPU under Xvfb, %% of one core over 5 s at rest (median of %d rounds, all)"
              % rounds)
        for name, values in results.items():
            print("  %-52s %7.1f %%   %s" % (name, statistics.median(values),
                                            " ".join("%.1f" % v for v in values)))

    def playing(self, rounds, seconds=5.0):
        # The second minimal row shows what the first costs in waking the software GL's threads
        # (one per core by default; drumkit asks for kSoftwareRasterThreads, two): it is not the
        # yardstick.
        threads = {"LP_NUM_THREADS": self.env.get("LP_NUM_THREADS", "2")}
        kinds = [("minimal SDL program (clear + present each frame)", None, {}),
                 ("  the same, the software GL on %s threads" % threads["LP_NUM_THREADS"], None,
                  threads),
                 ("drumkit, a hit every 100 ms", [], {})]
        results = {name: [] for name, _, _ in kinds}
        period_ms, hold_ms = 100, 6
        clicks = int((seconds + 1.0) * 1000 / period_ms)
        for _ in range(rounds):
            for name, extra, env in kinds:
                p = (subprocess.Popen([self.min_present], env=dict(self.env, **env))
                     if extra is None else self.app(extra))
                time.sleep(4.5)  # on the play surface, pads in place
                # A press every period: 2 ms after the move, held, then the rest of the period.
                clicker = subprocess.Popen(
                    [self.inject, "--count", str(clicks), "--gap-ms", str(period_ms - hold_ms - 2),
                     str(period_ms - hold_ms - 2), "--hold-ms", str(hold_ms)] + PADS,
                    env=self.env, stdout=subprocess.DEVNULL)
                time.sleep(0.5)  # the first bounces under way
                c0, t0 = cpu_seconds(p.pid), time.monotonic()
                time.sleep(seconds)
                c1, t1 = cpu_seconds(p.pid), time.monotonic()
                stop(clicker)
                stop(p)
                results[name].append(100.0 * (c1 - c0) / (t1 - t0))
        print("playing CPU under Xvfb, %% of one core over %.0f s, a click on a pad every %d ms "
              "(median of %d rounds, all)" % (seconds, period_ms, rounds))
        floor = statistics.median(results[kinds[0][0]])
        for name, values in results.items():
            print("  %-52s %7.1f %%   %s   (%.1f x the minimal program)" % (
                name, statistics.median(values), " ".join("%.1f" % v for v in values),
                statistics.median(values) / floor if floor > 0 else float("nan")))

    def input_waits(self, extra, clicks):
        with tempfile.TemporaryFile("w+") as log:
            p = self.app(["--log-events"] + extra, log)
            time.sleep(4.5)  # on the play surface, pads in place
            out = subprocess.run([self.inject, "--count", str(clicks), "--gap-ms", "15", "45",
                                  "--hold-ms", "6"] + PADS, env=self.env, capture_output=True,
                                 text=True, check=True).stdout
            time.sleep(0.3)
            stop(p)
            log.seek(0)
            # (design x, design y, time); the window fills the 1280 x 720 screen.
            handled = [(round(float(m.group(1))), round(720 - float(m.group(2))),
                        float(m.group(3))) for m in TOUCH.finditer(log.read())]
        # (sent, taken): before the press was sent, and when the X server had taken it.
        presses = [(float(line.split()[1]), float(line.split()[2])) for line in out.splitlines()
                   if line.startswith("press")]
        # Each press is the first touch handled after it was sent at its point (consecutive
        # presses go to different pads, so a lost one cannot shift the others).
        waits, used = [], set()
        for k, (s, taken) in enumerate(presses):
            x, y = (int(v) for v in PADS[k % len(PADS)].split(","))
            for j, (hx, hy, t) in enumerate(handled):
                if j not in used and t >= s and abs(hx - x) <= 1 and abs(hy - y) <= 1:
                    used.add(j)
                    waits.append(((t - s) * 1000.0, max(0.0, t - taken) * 1000.0))
                    break
        return waits, len(presses)

    def input(self, rounds, clicks=200):
        kinds = [("render thread (default)", []), ("--draw-inline (draw and wait)",
                                                    ["--draw-inline"])]
        results = {name: [] for name, _ in kinds}
        missing = {name: 0 for name, _ in kinds}
        for _ in range(rounds):
            for name, extra in kinds:
                waits, sent = self.input_waits(extra, clicks)
                results[name] += waits
                missing[name] += sent - len(waits)
        print("input wait under Xvfb, ms (%d rounds x %d clicks, pads bouncing); from the press "
              "sent, and from the X server's reply that it had taken it (XSync returned: the "
              "event was on its way to the window; a busy X server's own delay is left out)"
              % (rounds, clicks))
        print("  %-36s %8s %8s %8s %8s %8s" % ("", "median", "p90", "p99", "max", ">1ms"))
        for name, pairs in results.items():
            for column, label in ((0, "from sent"), (1, "from taken")):
                w = sorted(p[column] for p in pairs)
                pick = lambda q: w[min(len(w) - 1, int(q * len(w)))]
                print("  %-36s %8.3f %8.3f %8.3f %8.3f %7.1f%%%s" % (
                    name + ", " + label, statistics.median(w), pick(0.90), pick(0.99), w[-1],
                    100.0 * sum(1 for x in w if x > 1.0) / len(w),
                    "  (%d presses unmatched)" % missing[name]
                    if missing[name] and column == 0 else ""))

    def startup_once(self, binary=None):
        with tempfile.TemporaryFile("w+") as log:
            t_exec = time.monotonic()
            drumkit = self.drumkit
            if binary:
                self.drumkit = binary
            p = self.app(["--log-events"], log)
            self.drumkit = drumkit
            time.sleep(3.5)
            stop(p)
            log.seek(0)
            stages = {}
            for line in log:
                m = STAGE.search(line)
                if m:
                    stages.setdefault(m.group(1), float(m.group(2)) - t_exec)
                m = FIRST_SHOWN.search(line)
                if m:
                    stages.setdefault("shown", float(m.group(1)) - t_exec)
                m = LOADS_DONE.search(line)
                if m:
                    stages.setdefault("loads", float(m.group(1)) - t_exec)
        return (stages.get("shown"), stages.get("loads"), stages.get("TransitionFade"),
                stages.get("GameScene"))

    def floor_once(self):
        """From exec to a bare SDL window's first frame on screen."""
        t_exec = time.monotonic()
        p = subprocess.Popen([self.min_present, "--print-first-present"], env=self.env,
                             stdout=subprocess.PIPE, text=True)
        line = p.stdout.readline()
        stop(p)
        m = re.search(r"t=([0-9.]+)", line)
        return float(m.group(1)) - t_exec if m else None

    def startup(self, rounds, baseline=None):
        kinds = [("this build", None)] + ([("baseline " + baseline, baseline)] if baseline else [])
        results = {name: [] for name, _ in kinds}
        floors = []
        load_before = os.getloadavg()[0]
        for _ in range(rounds):
            floors.append(self.floor_once())
            for name, binary in kinds:
                results[name].append(self.startup_once(binary))
        load_after = os.getloadavg()[0]
        floor = statistics.median(f for f in floors if f is not None)
        print("start-up under Xvfb, seconds from exec (median of %d rounds, interleaved, load "
              "average %.1f -> %.1f): the first frame shown (the splash), the frame the last "
              "load reported in, the fade to the kit starting (2.0 s after it), the kit on "
              "stage (touch enabled); the floor is a bare SDL window's first frame plus the 2.5 s "
              "of splash and fade" % (rounds, load_before, load_after))
        print("  %-34s %8s %8s %8s %8s %10s" % ("", "shown", "loads", "fade", "kit",
                                                 "over floor"))
        print("  %-34s %8.3f %8s %8s %8.3f" % ("floor: bare window + 2.5 s", floor, "", "",
                                               floor + 2.5))

        def median(values, i):
            present = [v[i] for v in values if v[i] is not None]
            return statistics.median(present) if present else float("nan")

        for name, values in results.items():
            shown, loads, fade, kit = (median(values, i) for i in range(4))
            print("  %-34s %8.3f %8.3f %8.3f %8.3f %7.0f ms" % (
                name, shown, loads, fade, kit, (kit - floor - 2.5) * 1000))
            print("  %-34s all kit: %s" % ("", " ".join("%.3f" % v[3] for v in values)))
        print("  %-34s all: %s" % ("floor first frame", " ".join("%.3f" % f for f in floors)))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    rounds = 3
    only = None
    baseline = None
    args = sys.argv[2:]
    for i, a in enumerate(args):
        if a == "--rounds":
            rounds = int(args[i + 1])
        if a == "--only":
            only = args[i + 1]
        if a == "--startup-baseline":
            baseline = args[i + 1]
    xvfb, display = start_xvfb()
    bench = Bench(build, display)
    try:
        bench.warm_up()
        if only in (None, "input"):
            bench.input(rounds)
        if only in (None, "idle"):
            bench.idle(rounds)
        if only in (None, "playing"):
            bench.playing(rounds)
        if only in (None, "startup"):
            bench.startup(rounds, baseline)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(bench.data, ignore_errors=True)


if __name__ == "__main__":
    main()
