"""Process snapshot figures: quorel's snapshot against psutil and ps on the same machine, and
quorel's command-line paths as whole commands beside ps.

usage: snapshot_compare.py <quorel binary> <quorel_snapshot_bench binary> [rounds]
Prints figures only; nothing here passes or fails on time.
"""
import statistics
import subprocess
import sys
import time

import psutil

quorel, snapshot_bench = sys.argv[1], sys.argv[2]
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 100
command_rounds = max(5, rounds // 5)


def psutil_snapshot():
    return [p.info for p in psutil.process_iter(["pid", "exe"])]


def in_process_psutil():
    times = []
    count = 0
    for _ in range(rounds):
        start = time.perf_counter()
        count = len(psutil_snapshot())
        times.append((time.perf_counter() - start) * 1000)
    return count, statistics.median(times), statistics.fmean(times)


def command_ms(argv):
    times = []
    for _ in range(command_rounds):
        start = time.perf_counter()
        subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


count, q_median, q_mean = subprocess.run(
    [snapshot_bench, str(rounds)], capture_output=True, text=True, check=True
).stdout.split()
count, q_median, q_mean = int(count), float(q_median), float(q_mean)
p_count, p_median, p_mean = in_process_psutil()

print(f"processes on this machine: {count} (psutil sees {p_count})")
print(f"in-process snapshot, median of {rounds} (mean):")
print(f"  quorel take_snapshot            {q_median:8.3f} ms ({q_mean:.3f})")
print(f"  psutil process_iter(pid, exe)   {p_median:8.3f} ms ({p_mean:.3f})")
print(f"  ratio quorel / psutil           {q_median / p_median:8.2f}")

psutil_line = "import psutil, json; print(json.dumps([p.info for p in psutil.process_iter(['pid','exe'])]))"
c_quorel = command_ms([quorel, "--list-processes"])
c_environment = command_ms([quorel, "--environment"])
c_ps = command_ms(["ps", "-eo", "pid,args"])
c_psutil = command_ms([sys.executable, "-c", psutil_line])
print(f"whole command, median of {command_rounds} runs:")
print(f"  quorel --list-processes         {c_quorel:8.2f} ms")
print(f"  quorel --environment            {c_environment:8.2f} ms")
print(f"  ps -eo pid,args                 {c_ps:8.2f} ms")
print(f"  python3 psutil one-liner        {c_psutil:8.2f} ms")
print(f"  ratio quorel / ps               {c_quorel / c_ps:8.2f}")
print(f"  ratio quorel / psutil           {c_quorel / c_psutil:8.2f}")
print(f"  ratio quorel --environment / ps {c_environment / c_ps:8.2f}")
