#!/usr/bin/python3
"""Fire latency of the real program by every way in: the mouse, the key, OSC and HTTP.

A private sound server with a virtual card and a private X server run the program
(BUILD_DIR/quelvora) with cart 1 holding a 2 s tone, and the card's monitor is recorded. Each round fires cart 1 once per way, in turn, from silence, and times it from the
moment the event leaves this process to the first sample of the tone on the card. Every way
is sent from inside this process (XTest for the mouse and the key, a UDP datagram for OSC, a
TCP request for HTTP), so no tool's start-up counts against one way and not another.

Usage: gui-fire.py BUILD_DIR [--rounds N] [--ways mouse,key,osc,http]
"""
import argparse
import ctypes
import os
import shutil
import signal
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import time

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run import RATE, THRESHOLD, Recorder, start_pulse, wait_for_server  # noqa: E402

OSC_PORT = 19000
HTTP_PORT = 18765


class XTest:
    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        for f in ("XTestFakeKeyEvent", "XTestFakeButtonEvent"):
            getattr(self.xtst, f).argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.d = self.x11.XOpenDisplay(display.encode())
        if not self.d:
            sys.exit("gui-fire.py: cannot open the display")

    def key(self, keysym):
        code = self.x11.XKeysymToKeycode(self.d, keysym)
        self.xtst.XTestFakeKeyEvent(self.d, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.d, code, 0, 0)
        self.x11.XFlush(self.d)

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.d, -1, x, y, 0)
        self.x11.XFlush(self.d)

    def click(self):
        self.xtst.XTestFakeButtonEvent(self.d, 1, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.d, 1, 0, 0)
        self.x11.XFlush(self.d)


def osc_message(address, *ints):
    def pad(b):
        return b + b"\0" * (4 - len(b) % 4)
    return pad(address.encode()) + pad(("," + "i" * len(ints)).encode()) + b"".join(struct.pack(">i", i) for i in ints)


def http_post(path):
    s = socket.create_connection(("127.0.0.1", HTTP_PORT))
    s.sendall(("POST %s HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n" % path).encode())
    return s


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--rounds", type=int, default=10)
    ap.add_argument("--ways", default="mouse,key,osc,http")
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
            f.write("[Config]\r\npri_vez=0\r\nLetras=2\r\nCanal 1=1\r\nCanal 2=1\r\n"
                    "[Remote]\r\nosc=1\r\nosc_port=%d\r\nhttp=1\r\nhttp_port=%d\r\n" % (OSC_PORT, HTTP_PORT))
        xvfb = subprocess.Popen(["Xvfb", ":94", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(xvfb)
        time.sleep(1.5)
        env.update(DISPLAY=":94", QT_QPA_PLATFORM="xcb", QUELVORA_CONFIG_DIR=config)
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
        time.sleep(3)
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env)
        x = XTest(":94")
        # Cart 1 of the wall on a 1600x1000 screen, from a screenshot of this layout (the
        # mouse rounds say "nothing heard" if the layout moves it elsewhere).
        geometry = subprocess.run(["xdotool", "getwindowgeometry", window], env=env, capture_output=True,
                                  text=True).stdout
        left, top = (int(v) for v in geometry.split("Position: ")[1].split()[0].split(","))
        cart1 = (left + 172, top + 228)
        udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        ways = {
            "mouse": lambda: (x.move(*cart1), x.click()),
            "key": lambda: x.key(0xffbe),  # F1
            "osc": lambda: udp.sendto(osc_message("/quelvora/cart/fire", 1), ("127.0.0.1", OSC_PORT)),
            "http": lambda: http_post("/api/carts/1/fire"),
        }
        ways = {w: ways[w] for w in args.ways.split(",")}
        x.move(*cart1)
        times = {w: [] for w in ways}
        for r in range(args.rounds):
            for way, fire in ways.items():
                rec = Recorder(env, "card.monitor")
                t0 = time.monotonic()
                kept = fire()
                time.sleep(2.6)
                rec.stop()
                if isinstance(kept, socket.socket):
                    kept.close()
                left = numpy.frombuffer(bytes(rec.data[: len(rec.data) // 8 * 8]), dtype=numpy.float32)[0::2]
                loud = numpy.flatnonzero(numpy.abs(left) >= THRESHOLD)
                if loud.size == 0:
                    print("round %2d %-5s: nothing heard" % (r + 1, way), flush=True)
                    continue
                times[way].append((rec.time_of(int(loud[0])) - t0) * 1000.0)
                print("round %2d %-5s: %.1f ms" % (r + 1, way, times[way][-1]), flush=True)
                time.sleep(0.3)
        print("cart 1 at %d,%d" % cart1)
        for way, t in times.items():
            if t:
                print("%-5s to first sample: %d of %d fired, median %.1f ms, min %.1f, max %.1f" % (
                    way, len(t), args.rounds, statistics.median(t), min(t), max(t)))
            else:
                print("%-5s: nothing fired" % way)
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
