#!/usr/bin/env python3
# Whole-process benchmarks of the real game binary on a virtual display: the start (exec to the
# first frame shown, on an existing and on a new data folder, beside an empty SDL program's
# start), the CPU of a drawn run frame with the renderer the game chose and with OpenGL forced
# (the measurement behind the choice), and the idle cost (CPU time and resident memory read from
# /proc while the game sits at home for a while). Prints rows "name|value" for tools/bench.
#   tools/process_bench.py --game PATH [--floor PATH] [--idle-seconds 30] [--starts 5]
import argparse, os, shutil, subprocess, sys, tempfile, time

def start_display():
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    with os.fdopen(r) as f:
        num = f.readline().strip()
    if not num:
        xvfb.kill()
        sys.exit("process_bench: Xvfb did not start")
    return xvfb, ":" + num

def clock_ticks():
    return os.sysconf("SC_CLK_TCK")

def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15 of the whole line; here 12 and 13 after the name.
    return (int(fields[11]) + int(fields[12])) / clock_ticks()

def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0

def launch(cmd, env, marker, timeout=30.0):
    """Starts cmd, returns (process, seconds from exec to the marker line on stderr)."""
    t0 = time.monotonic()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    deadline = t0 + timeout
    for line in p.stderr:
        if marker in line:
            return p, time.monotonic() - t0
        if time.monotonic() > deadline:
            break
    p.kill()
    p.wait()
    return None, None

def stop(p):
    if p is None:
        return
    p.terminate()
    try:
        p.wait(timeout=10)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()

def game_env(display):
    env = dict(os.environ)
    env["DISPLAY"] = display
    env["SDL_AUDIODRIVER"] = "dummy"
    env.pop("WAYLAND_DISPLAY", None)
    return env

def run_frames_cpu(game, env, work, tag, frames=600):
    """CPU seconds per drawn frame of a run, played by a script that draws every frame."""
    d = os.path.join(work, "run-" + tag)
    os.makedirs(d, exist_ok=True)
    script = os.path.join(d, "run.ui")
    with open(script, "w") as f:
        f.write("frames 30\nwait 3\nclick GameStartBtn\n" + "frames 1\n" * frames)
    def cpu(extra):
        before = os.times()
        r = subprocess.run([game, "--data-dir", d] + extra, env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=300)
        after = os.times()
        return r.returncode, (after.children_user - before.children_user) + (after.children_system - before.children_system)
    # The same start without the frames, to take it away.
    with open(script + ".start", "w") as f:
        f.write("frames 30\nwait 3\nclick GameStartBtn\n")
    cpu(["--script", script + ".start", "--screenshot-dir", d])  # makes the data folder
    rc2, start = cpu(["--script", script + ".start", "--screenshot-dir", d])
    rc1, whole = cpu(["--script", script, "--screenshot-dir", d])
    if rc1 != 0 or rc2 != 0:
        return None
    return max(0.0, whole - start) / frames

def median(xs):
    xs = sorted(xs)
    return xs[len(xs) // 2] if xs else None

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--floor")
    ap.add_argument("--idle-seconds", type=float, default=30.0)
    ap.add_argument("--starts", type=int, default=5)
    ap.add_argument("--display", help="use this X display instead of starting Xvfb")
    ap.add_argument("--idle-only", action="store_true",
                    help="only the idle rows, the game given 5 s to start (for builds that do not say when they show their first frame)")
    a = ap.parse_args()
    xvfb = None
    display = a.display
    if not display:
        xvfb, display = start_display()
    env = game_env(display)
    work = tempfile.mkdtemp(prefix="dd-process-bench-")
    try:
        data = os.path.join(work, "data")
        marker = "first frame shown"
        if a.idle_only:
            p = subprocess.Popen([a.game, "--data-dir", data], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(5.0)
            c0, t0 = cpu_seconds(p.pid), time.monotonic()
            time.sleep(a.idle_seconds)
            c1, t1 = cpu_seconds(p.pid), time.monotonic()
            rss = rss_mb(p.pid)
            stop(p)
            print(f"idle_cpu|{100.0 * (c1 - c0) / (t1 - t0):.2f} % of a core")
            print(f"idle_rss|{rss:.0f} MB")
            return
        # A new data folder every time, then the same one again and again.
        fresh, again = [], []
        for i in range(a.starts):
            d = os.path.join(work, f"new{i}")
            p, t = launch([a.game, "--data-dir", d], env, marker)
            stop(p)
            if t is not None:
                fresh.append(t)
        p, _ = launch([a.game, "--data-dir", data], env, marker)
        stop(p)
        for i in range(a.starts):
            p, t = launch([a.game, "--data-dir", data], env, marker)
            stop(p)
            if t is not None:
                again.append(t)
        def ms(x):
            return "failed" if x is None else f"{x * 1000:.0f} ms"
        print(f"start_existing|{ms(median(again))}")
        print(f"start_new|{ms(median(fresh))}")
        if a.floor:
            floors = []
            for i in range(a.starts):
                p, t = launch([a.floor], env, "presented")
                stop(p)
                if t is not None:
                    floors.append(t)
            print(f"start_floor|{ms(median(floors))}")
        # A running screen drawn every frame, with the renderer the game chose and with OpenGL
        # forced (on a machine without a GPU, Mesa's rasteriser on the CPU).
        for tag, extra in (("chosen", {}), ("opengl", {"SDL_RENDER_DRIVER": "opengl"})):
            e = dict(env)
            e.update(extra)
            per = run_frames_cpu(a.game, e, work, tag)
            print(f"run_frame_{tag}|" + ("failed" if per is None else f"{per * 1000:.1f} ms CPU"))
        # Idle at home: let the start settle, then read the CPU time over the interval.
        p, _ = launch([a.game, "--data-dir", data], env, marker)
        if p is None:
            print("idle_cpu|failed")
            print("idle_rss|failed")
        else:
            # Drain stderr so that the game never blocks on a full pipe.
            import threading
            threading.Thread(target=lambda: [None for _ in p.stderr], daemon=True).start()
            time.sleep(3.0)
            c0, t0 = cpu_seconds(p.pid), time.monotonic()
            time.sleep(a.idle_seconds)
            c1, t1 = cpu_seconds(p.pid), time.monotonic()
            rss = rss_mb(p.pid)
            stop(p)
            print(f"idle_cpu|{100.0 * (c1 - c0) / (t1 - t0):.2f} % of a core")
            print(f"idle_rss|{rss:.0f} MB")
    finally:
        shutil.rmtree(work, ignore_errors=True)
        if xvfb:
            xvfb.terminate()
            xvfb.wait()

if __name__ == "__main__":
    main()
