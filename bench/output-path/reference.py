#!/usr/bin/python3
"""What the card played against a reference decode: no sample missing or repeated.

Plays a 60 s stereo file with rich content (noise under a sweep, peaks below the safety
limiter's threshold) through qv_engine_load on a private sound server, records the card's
monitor, aligns the recording on the file's first sample and compares every sample with the
file as ffmpeg decodes it. A sample missing or repeated anywhere would shift all that follows.

Usage: reference.py BUILD_DIR [--seconds S] [--server pulse]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run import RATE, Recorder, start_pulse, wait_for_server  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--seconds", type=float, default=60.0)
    args = ap.parse_args()
    load = os.path.join(args.build, "qv_engine_load")
    work = tempfile.mkdtemp(prefix="qv-reference-")
    env = dict(os.environ, HOME=work, XDG_RUNTIME_DIR=work, PULSE_RUNTIME_PATH=work, SDL_AUDIODRIVER="pulseaudio")
    env.pop("DISPLAY", None)
    procs = []
    try:
        procs = start_pulse(work, env)
        if not wait_for_server(env):
            sys.exit("reference.py: the sound server did not answer")
        # The server's card in float, so nothing is rounded on the way.
        subprocess.run(["pactl", "load-module", "module-null-sink", "sink_name=exact", "format=float32le",
                        "rate=%d" % RATE, "sink_properties=device.description=Exact"], env=env, check=True,
                       capture_output=True)
        subprocess.run(["pactl", "set-default-sink", "exact"], env=env, check=True)
        music = os.path.join(work, "music.wav")
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y",
                        "-f", "lavfi", "-i", "anoisesrc=c=pink:a=0.2:d=%g:r=%d" % (args.seconds, RATE),
                        "-f", "lavfi", "-i", "aevalsrc=0.3*sin(2*PI*(200+50*t)*t)|0.3*sin(2*PI*(300+40*t)*t):s=%d:d=%g"
                        % (RATE, args.seconds),
                        "-filter_complex", "[0][1]amix=inputs=2:normalize=0,volume=1.0", "-ac", "2",
                        "-c:a", "pcm_f32le", music], check=True)
        ref = subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-i", music, "-f", "f32le", "-"],
                             check=True, capture_output=True).stdout
        ref = numpy.frombuffer(ref, dtype=numpy.float32).reshape(-1, 2)

        rec = Recorder(env, "exact.monitor")
        proc = subprocess.run([load, "fire", "1", music, "0.5"], env=env, capture_output=True, text=True,
                              timeout=args.seconds * 2 + 30)
        time.sleep(0.5)
        rec.stop()
        got = numpy.frombuffer(bytes(rec.data[: len(rec.data) // 8 * 8]), dtype=numpy.float32).reshape(-1, 2)
        first = int(numpy.flatnonzero(numpy.abs(got[:, 0]) > 0)[0])
        ref_first = int(numpy.flatnonzero(numpy.abs(ref[:, 0]) > 0)[0])
        start = first - ref_first
        played = got[start:start + len(ref)]
        if len(played) < len(ref):
            print("reference: the recording is %d frames short of the file" % (len(ref) - len(played)))
            sys.exit(1)
        diff = numpy.abs(played - ref)
        worst = float(diff.max())
        bad = int(numpy.count_nonzero(diff.max(axis=1) > 1e-6))
        after = got[start + len(ref):]
        tail = float(numpy.abs(after).max()) if len(after) else 0.0
        print("reference: %d frames (%.1f s) played, %d differ from the decode by more than 1e-6 "
              "(largest difference %.2e); after the end the card is silent (largest sample %.2e); %s"
              % (len(ref), len(ref) / RATE, bad, worst, tail, proc.stdout.strip().splitlines()[-1]))
        sys.exit(0 if bad == 0 and tail == 0.0 else 1)
    finally:
        for p in procs:
            p.terminate()
            p.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
