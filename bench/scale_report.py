#!/usr/bin/env python3
"""The scaling table of bench-scale's JSON (scripts/bench): 4D measuring,
threads, a large session shown, exported and edited, and a long line's path."""
import json
import sys

MIB = 1024 * 1024


def ms(seconds):
    return f"{seconds * 1000:,.0f} ms" if seconds >= 0.1 else f"{seconds * 1000:.1f} ms"


def check(ok):
    return "✓" if ok else "✗"


def main(path):
    with open(path) as f:
        r = json.load(f)
    rows = []
    tp = r["timepoints"]
    one = tp["timepoint_bytes"]
    runs = tp["runs"]
    first, last = runs[0], runs[-1]
    # The session grows with the timepoints (its objects are kept until it is
    # stored); the peak's growth per timepoint between the first and the last
    # run estimates it, and what is left is the images' share of the peak.
    spread = last["timepoints"] - first["timepoints"]
    session_per_timepoint = (last["peak_rss_bytes"] - first["peak_rss_bytes"]) / spread if spread else 0
    for run in runs:
        per = run["processor"] / run["timepoints"]
        linear = per / (first["processor"] / first["timepoints"])
        peak = run["peak_rss_bytes"]
        image_share = peak - session_per_timepoint * run["timepoints"]
        rows.append((f"`measure`, {run['timepoints']} timepoints, 1 thread: processor time "
                     f"{ms(run['processor'])} ({ms(per)} per timepoint, {linear:.2f} × the first row's); "
                     f"peak memory {peak / MIB:,.0f} MiB, of which the session about "
                     f"{session_per_timepoint * run['timepoints'] / MIB:,.0f} MiB",
                     f"images' share {image_share / one:.2f} × one timepoint's data ({one / MIB:,.0f} MiB)",
                     "images' share of the peak ≤ 1.5 × one timepoint's data; time per timepoint within 1.2 × the first row's",
                     check(linear < 1.2 and image_share / one <= 1.5)))
    for task in ("measure", "colocalise"):
        t = r["threads"][task]
        speedup = t["1"]["wall"] / t["2"]["wall"]
        rows.append((f"`{task}` wall time, 1 thread {ms(t['1']['wall'])}, 2 threads {ms(t['2']['wall'])} "
                     f"(processor {ms(t['1']['processor'])} / {ms(t['2']['processor'])})",
                     f"{speedup:.2f}×", "≥ 1.7×", check(speedup >= 1.7)))
    s = r["session"]
    read = s["read_bytes_seconds"]
    for name in ("table", "export", "summary"):
        c = s["commands"][name]
        ratio = c["processor"] / read
        rows.append((f"`{name}` of a {s['objects']:,}-object session ({s['session_bytes'] / MIB:,.1f} MiB): "
                     f"{ms(c['processor'])} processor, {ms(c['wall'])} wall; reading its bytes {ms(read)}",
                     f"{ratio:.1f}×", "≤ 3× reading the bytes", check(ratio <= 3)))
    grow = (s["library_bytes_after_delete"] - s["library_bytes_before"]) / s["session_bytes"]
    for name in ("delete", "undo"):
        c = s["commands"][name]
        rows.append((f"`{'delete-objects' if name == 'delete' else 'undo'}` on that session: "
                     f"{ms(c['wall'])} wall ({ms(c['processor'])} processor)",
                     f"{c['wall']:.2f} s", "< 0.5 s", check(c["wall"] < 0.5)))
    again = (s["library_bytes_after_second_delete"] - s["library_bytes_after_delete"]) / s["session_bytes"]
    rows.append(("library growth of the first delete step, share of the session's stored size",
                 f"{grow:.3f}", "< 0.10", check(grow < 0.10)))
    rows.append(("library growth of a second delete step (pages freed by the first reused)",
                 f"{again:.3f}", "< 0.10", check(again < 0.10)))
    lp = r["longest_path"]
    rows.append((f"longest path of a {lp['nodes']:,}-node branched line (both lengths)",
                 ms(lp["seconds"]), "< 1 s", check(lp["seconds"] < 1)))
    print("| Scaling | Measured | Target | |")
    print("|---|---:|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")
    sizes = r.get("session_sizes", [])
    if sizes:
        print()
        print("| Objects in the session | stored | reading its bytes | `table` | `export` | summary |")
        print("|---:|---:|---:|---:|---:|---:|")
        for size in sizes:
            read = size["read_bytes_seconds"]
            cells = [f"{size['objects']:,}", f"{size['session_bytes'] / MIB:,.2f} MiB", ms(read)]
            for name in ("table", "export", "summary"):
                c = size["commands"][name]
                cells.append(f"{ms(c['processor'])} ({c['processor'] / read:.1f}×)")
            print("| " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main(sys.argv[1])
