#!/usr/bin/python3
"""Fire latency of the real program: from the key that fires a cart to its first sample on the card.

Starts a private sound server with a virtual card and a private X server, runs the program
(BUILD_DIR/quelvora) with a page whose cart 1 holds a 2 s tone and the function-key layout,
and presses F1 (a cart fires on the key's release) PLAYS times, recording the card's monitor.
The time is taken before xdotool is started, so its own start-up counts against us. Each
cart is fired from silence (the output at rest).

Usage: gui-fire.py BUILD_DIR [--plays N]
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run import RATE, THRESHOLD, Recorder, start_pulse, wait_for_server  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--plays", type=int, default=20)
    args = ap.parse_args()
    program = os.path.join(args.build, "quelvora")
    make_page = os.path.join(args.build, "qv_make_page")
    work = tempfile.mkdtemp(prefix="qv-gui-fire-")
    env = dict(os.environ, HOME=work, XDG_RUNTIME_DIR=work, PULSE_RUNTIME_PATH=work, SDL_AUDIODRIVER="pulseaudio")
    procs = []
    try:
        procs = start_pulse(work, env)
        if not wait_for_server(env):
            sys.exit("gui-fire.py: the sound server did not answer")
        tone = os.path.join(work, "tone.wav")
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "aevalsrc=0.5*sin(2*PI*1000*t)|0.5*sin(2*PI*1000*t):s=%d:d=2" % RATE, tone], check=True)
        page = os.path.join(work, "page.rot")
        subprocess.run([make_page, page, tone, "2000"], check=True)
        config = os.path.join(work, "config")
        os.makedirs(config)
        with open(os.path.join(config, "quelvora.ini"), "w") as f:
            f.write("[Config]\r\npri_vez=0\r\nLetras=2\r\nCanal 1=1\r\nCanal 2=1\r\n")
        xvfb = subprocess.Popen(["Xvfb", ":93", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(xvfb)
        time.sleep(1.5)
        env.update(DISPLAY=":93", QT_QPA_PLATFORM="xcb", QUELVORA_CONFIG_DIR=config)
        app = subprocess.Popen([program, page], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(app)
        window = ""
        for _ in range(100):
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Quelvora"], env=env,
                                 capture_output=True, text=True).stdout.split()
            if out:
                window = out[0]
                break
            time.sleep(0.1)
        if not window:
            sys.exit("gui-fire.py: the program's window did not show")
        time.sleep(3)  # the virtual card takes a new stream over once what it rendered ahead has played
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env)
        latencies = []
        for i in range(args.plays):
            rec = Recorder(env, "card.monitor")
            t0 = time.monotonic()
            subprocess.run(["xdotool", "key", "F1"], env=env)
            time.sleep(2.6)
            rec.stop()
            left = numpy.frombuffer(bytes(rec.data[: len(rec.data) // 8 * 8]), dtype=numpy.float32)[0::2]
            loud = numpy.flatnonzero(numpy.abs(left) >= THRESHOLD)
            if loud.size == 0:
                print("play %2d: nothing heard" % (i + 1), flush=True)
                continue
            t = rec.time_of(int(loud[0]))
            latencies.append((t - t0) * 1000.0)
            print("play %2d: %.1f ms" % (i + 1, latencies[-1]), flush=True)
            time.sleep(0.3)
        if latencies:
            latencies.sort()
            p95 = latencies[min(len(latencies) - 1, int(round(0.95 * (len(latencies) - 1))))]
            print("key to first sample: %d of %d fired, median %.1f ms, 95th percentile %.1f ms, max %.1f ms" % (
                len(latencies), args.plays, statistics.median(latencies), p95, latencies[-1]))
    finally:
        for p in reversed(procs):
            p.send_signal(signal.SIGTERM)
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
