#!/usr/bin/env bash
# `fennick-render --sample` as a whole process, the way a script runs it:
# instructions executed (callgrind, the process from exec to exit) and wall
# time (median of 200 runs), and a batch of 1,000 documents through one call
# against 1,000 separate calls. Usage: bench/render-instructions.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
render=$build/tools/fennick-render
export FENNICK_FONT_DIR=${FENNICK_FONT_DIR:-$build/packages/belrino_core/fonts}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$render" --sample -o "$work/sample.pdf" \
    2>"$work/valgrind.log"
instructions=$(awk '/^(summary|totals):/ { print $2; exit }' "$work/callgrind.out")
echo "fennick-render --sample: $instructions instructions ($(awk -v n="$instructions" 'BEGIN { printf "%.2f", n / 1e6 }') M)"

python3 - "$render" "$work" <<'PY'
import json, os, statistics, subprocess, sys, time
render, work = sys.argv[1], sys.argv[2]
devnull = subprocess.DEVNULL

def wall(args, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(args, check=True, stdout=devnull)
        times.append(time.perf_counter() - start)
    return statistics.median(times)

print(f"fennick-render --sample: {wall([render, '--sample', '-o', os.path.join(work, 's.pdf')], 200) * 1000:.2f} ms wall (median of 200)")

# 1,000 different documents (a few rows each, numbers 1..1000).
inputs = []
for i in range(1, 1001):
    doc = {"invoiceNumber": f"INV-{i:04d}", "businessName": "Northstar Studio", "clientName": f"Client {i}",
           "issueDate": "2026-01-05", "dueDate": "2026-01-19",
           "items": [{"description": f"Work item {i}.{r}", "qty": r, "rate": 10.5 * i} for r in range(1, 4)]}
    path = os.path.join(work, f"doc-{i}.json")
    with open(path, "w") as f:
        json.dump(doc, f)
    inputs.append(path)
separate_dir = os.path.join(work, "separate")
os.mkdir(separate_dir)
start = time.perf_counter()
for path in inputs:
    subprocess.run([render, path, "-o", os.path.join(separate_dir, os.path.basename(path) + ".pdf")], check=True)
separate = time.perf_counter() - start
batch_dir = os.path.join(work, "batch")
start = time.perf_counter()
subprocess.run([render, *inputs, "--out-dir", batch_dir], check=True)
batch = time.perf_counter() - start
assert len(os.listdir(batch_dir)) == 1000
print(f"1,000 documents: {separate * 1000:.0f} ms as separate calls, {batch * 1000:.0f} ms in one call "
      f"({separate / batch:.1f}x, {os.cpu_count()} cores)")
PY
