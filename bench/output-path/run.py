#!/usr/bin/python3
"""What a sound card plays: dropouts and fire latency through a private sound server.

Starts its own sound server (PulseAudio, or PipeWire with its PulseAudio service) with one
virtual card, records the card's monitor with parec, and plays a 1 kHz tone of SECONDS
through the engine (qv_engine_load fire, the engine the program uses) and through the
peers paplay and mpv, interleaved, in the same run. Optionally both cores are saturated
with stress-ng at normal priority meanwhile.

A dropout is a run of 4 or more samples below 0.01 inside the tone; a play that is more
than 100 ms short of the tone ended early. Fire latency is from the engine's play() (the
monotonic clock, printed by qv_engine_load) to the first sample of the tone in the
recording, timed by when parec delivered it (so a few ms of capture delay are included).

Usage: run.py BUILD_DIR [--plays N] [--seconds S] [--load] [--server pulse|pipewire]
              [--players quelvora,paplay,mpv] [--buffer-ms MS] [--output direct|sdl]
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import numpy

RATE = 44100
THRESHOLD = 0.01
MIN_GAP = 4


class Recorder:
    """parec at the card's monitor; every chunk stamped with the monotonic clock on arrival."""

    def __init__(self, env, source):
        self.proc = subprocess.Popen(
            ["parec", "-d", source, "--format=float32le", "--rate=%d" % RATE, "--channels=2",
             "--latency-msec=5", "--raw"],
            stdout=subprocess.PIPE, env=env, bufsize=0)
        self.data = bytearray()
        self.stamps = []  # (frames received so far, monotonic time)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()
        # A client takes a while to connect: the recording must run before anything plays.
        deadline = time.monotonic() + 10
        while not self.stamps and time.monotonic() < deadline:
            time.sleep(0.01)
        time.sleep(0.2)

    def _read(self):
        fd = self.proc.stdout.fileno()
        while True:
            chunk = os.read(fd, 8192)
            if not chunk:
                return
            now = time.monotonic()
            self.data += chunk
            self.stamps.append((len(self.data) // 8, now))

    def stop(self):
        self.proc.terminate()
        self.proc.wait()
        self.thread.join()

    def time_of(self, frame):
        for received, t in self.stamps:
            if received > frame:
                return t - (received - 1 - frame) / RATE
        return None


def analyse(rec, seconds):
    left = numpy.frombuffer(bytes(rec.data[: len(rec.data) // 8 * 8]), dtype=numpy.float32)[0::2]
    loud = numpy.flatnonzero(numpy.abs(left) >= THRESHOLD)
    if loud.size == 0:
        return {"heard": False}
    first, last = int(loud[0]), int(loud[-1])
    # Runs of quiet samples between loud ones: the distance between consecutive loud samples.
    quiet_runs = numpy.diff(loud) - 1
    where = numpy.flatnonzero(quiet_runs >= MIN_GAP)
    gaps = quiet_runs[where]
    played = (last - first + 1) / RATE
    return {
        "heard": True,
        "first": first,
        "gaps": int(gaps.size),
        "longest_ms": float(gaps.max()) * 1000.0 / RATE if gaps.size else 0.0,
        "silence_ms": float(gaps.sum()) * 1000.0 / RATE,
        "early": played < seconds - 0.1,
        "played": played,
        "at_ms": [round((int(loud[w]) - first) * 1000.0 / RATE) for w in where[:5]],
    }


def start_pulse(work, env):
    conf = os.path.join(work, "server.pa")
    sock = os.path.join(work, "pulse.sock")
    with open(conf, "w") as f:
        f.write("load-module module-native-protocol-unix socket=%s auth-anonymous=1\n" % sock)
        f.write("load-module module-null-sink sink_name=card sink_properties=device.description=Card\n")
        f.write("set-default-sink card\n")
    proc = subprocess.Popen(
        ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
         "--disallow-exit", "-F", conf, "--log-target=stderr", "--log-level=error"],
        env=env, stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "server.log"), "w"))
    env["PULSE_SERVER"] = "unix:" + sock
    return [proc]


def start_pipewire(work, env):
    """PipeWire with its session manager and its PulseAudio service, as Debian 12's desktop runs
    it, on a D-Bus session of its own; the card is made through the PulseAudio service."""
    env["PIPEWIRE_RUNTIME_DIR"] = work
    env.pop("PULSE_RUNTIME_PATH", None)  # its PulseAudio service would put its socket there
    log = open(os.path.join(work, "server.log"), "w")
    proc = subprocess.Popen(
        ["dbus-run-session", "--", "sh", "-c",
         "pipewire & sleep 0.5; wireplumber & sleep 0.5; pipewire-pulse & wait"],
        env=env, stdout=log, stderr=log, start_new_session=True)
    env["PULSE_SERVER"] = "unix:" + os.path.join(work, "pulse", "native")
    if wait_for_server(env):
        subprocess.run(["pactl", "load-module", "module-null-sink", "sink_name=card",
                        "sink_properties=device.description=Card"], env=env, capture_output=True)
        time.sleep(1)
        subprocess.run(["pactl", "set-default-sink", "card"], env=env, capture_output=True)
    return [proc]


def wait_for_server(env):
    for _ in range(100):
        if subprocess.run(["pactl", "info"], env=env, capture_output=True).returncode == 0:
            return True
        time.sleep(0.1)
    return False


def buffer_of_quelvora(env):
    out = subprocess.run(["pactl", "list", "sink-inputs"], env=env, capture_output=True, text=True).stdout
    block = ""
    for part in out.split("Sink Input #"):
        if "Quelvora" in part:
            block = part
    for line in block.splitlines():
        if "Buffer Latency" in line:
            return line.strip()
    return "?"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--plays", type=int, default=50)
    ap.add_argument("--seconds", type=float, default=10.0)
    ap.add_argument("--load", action="store_true")
    ap.add_argument("--server", default="pulse", choices=["pulse", "pipewire"])
    ap.add_argument("--players", default="quelvora,paplay,mpv")
    ap.add_argument("--buffer-ms", type=int, default=0)
    ap.add_argument("--output", default="direct", choices=["direct", "sdl"])
    args = ap.parse_args()

    load = os.path.join(args.build, "qv_engine_load")
    if not os.access(load, os.X_OK):
        sys.exit("run.py: %s not built (make bench)" % load)
    work = tempfile.mkdtemp(prefix="qv-output-path-")
    env = dict(os.environ)
    env["HOME"] = work
    env["XDG_RUNTIME_DIR"] = work
    env["PULSE_RUNTIME_PATH"] = work
    env.pop("DISPLAY", None)
    env["SDL_AUDIODRIVER"] = "pulseaudio"
    if args.output == "sdl":
        env["QUELVORA_AUDIO_OUTPUT"] = "sdl"
    if args.buffer_ms:
        env["QUELVORA_SERVER_BUFFER_MS"] = str(args.buffer_ms)
    procs = []
    stress = None
    try:
        procs = start_pulse(work, env) if args.server == "pulse" else start_pipewire(work, env)
        if not wait_for_server(env):
            sys.exit("run.py: the %s server did not answer; see %s/server.log" % (args.server, work))
        tone = os.path.join(work, "tone.wav")
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "aevalsrc=0.5*sin(2*PI*1000*t)|0.5*sin(2*PI*1000*t):s=%d:d=%g" % (RATE, args.seconds),
                        tone], check=True)
        if args.load:
            stress = subprocess.Popen(["stress-ng", "--cpu", "2", "--quiet"], stdout=subprocess.DEVNULL)
            time.sleep(1)
        players = {
            "quelvora": [load, "fire", "1", tone, "0.5"],
            "paplay": ["paplay", "-d", "card", tone],
            "mpv": ["mpv", "--no-config", "--no-terminal", "--really-quiet", "--no-video", "--ao=pulse",
                    "--audio-device=pulse/card", tone],
        }
        chosen = [p for p in args.players.split(",") if p in players and shutil.which(players[p][0])]
        results = {p: [] for p in chosen}
        latencies = []
        buffer_line = "?"
        for i in range(args.plays):
            for name in chosen:
                rec = Recorder(env, "card.monitor")
                proc = subprocess.Popen(players[name], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        text=True)
                fired = time.monotonic() if name != "quelvora" else None
                if name == "quelvora":
                    for line in proc.stdout:
                        if line.startswith("fired at "):
                            fired = float(line.split()[2])
                            break
                    if i == 0:
                        time.sleep(1.0)
                        buffer_line = buffer_of_quelvora(env)
                proc.communicate(timeout=args.seconds * 3 + 30)
                time.sleep(0.4)
                rec.stop()
                r = analyse(rec, args.seconds)
                if fired is not None and r["heard"]:
                    t = rec.time_of(r["first"])
                    if t is not None:
                        r["latency_ms"] = (t - fired) * 1000.0
                        if name == "quelvora":
                            latencies.append(r["latency_ms"])
                results[name].append(r)
                print("%-9s play %2d: %s" % (name, i + 1, summary(r)), flush=True)
        print()
        print("server %s, %s, %d plays of %g s, output %s%s" % (
            args.server, "both cores saturated (stress-ng --cpu 2)" if args.load else "idle machine",
            args.plays, args.seconds, args.output, (", buffer %d ms" % args.buffer_ms) if args.buffer_ms else ""))
        for name in chosen:
            rs = results[name]
            with_gaps = sum(1 for r in rs if not r["heard"] or r["gaps"])
            print("%-9s %2d of %d plays with dropouts, %d gaps, %.0f ms of silence, longest %.1f ms, %d ended early, %d unheard" % (
                name, with_gaps, len(rs), sum(r.get("gaps", 0) for r in rs), sum(r.get("silence_ms", 0) for r in rs),
                max([r.get("longest_ms", 0) for r in rs] or [0]), sum(1 for r in rs if r.get("early")),
                sum(1 for r in rs if not r["heard"])))
        if latencies:
            latencies.sort()
            p95 = latencies[min(len(latencies) - 1, int(round(0.95 * (len(latencies) - 1))))]
            print("quelvora fire latency: median %.1f ms, 95th percentile %.1f ms, max %.1f ms; %s" % (
                statistics.median(latencies), p95, latencies[-1], buffer_line))
    finally:
        if stress:
            stress.send_signal(signal.SIGINT)
            stress.wait()
        for p in procs:
            try:
                os.killpg(p.pid, signal.SIGTERM)  # the server and what it started
            except (ProcessLookupError, PermissionError):
                p.terminate()
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                p.kill()
        if not os.environ.get("QV_KEEP"):
            shutil.rmtree(work, ignore_errors=True)


def summary(r):
    if not r["heard"]:
        return "nothing heard"
    s = "%d gaps, %.1f ms silence, longest %.1f ms, played %.2f s" % (r["gaps"], r["silence_ms"], r["longest_ms"], r["played"])
    if r["gaps"]:
        s += " (at %s ms)" % ", ".join(str(a) for a in r["at_ms"])
    if "latency_ms" in r:
        s += ", latency %.1f ms" % r["latency_ms"]
    return s


if __name__ == "__main__":
    main()
