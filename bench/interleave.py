#!/usr/bin/env python3
# Times shell commands run in turn, the order reversed every other round, so that the machine's
# load weighs on each alike; prints each one's median, the median of its ratios to the first within
# each round (the paired ratio, which the load moves less) with their quartiles, and the load
# average before and after.
#
#   bench/interleave.py ROUNDS [--against=LABEL] 'LABEL=COMMAND' ...
#
# The ratios are to the first command's, or to LABEL's.
#   bench/interleave.py 11 "old=main/bin/ky-convert --size 16 --masked sheet.bmp >/dev/null" \
#       "new=build/bin/ky-convert --size 16 --masked sheet.bmp >/dev/null" \
#       "cat=cat sheet.bmp >/dev/null; cat sheet.s >/dev/null"
import os
import statistics
import subprocess
import sys
import time

rounds = int(sys.argv[1])
arguments = sys.argv[2:]
against = None
if arguments and arguments[0].startswith("--against="):
    against = arguments.pop(0).split("=", 1)[1]
commands = [argument.split("=", 1) for argument in arguments]
if against is None:
    against = commands[0][0]
times = {label: [] for label, _ in commands}
before = os.getloadavg()[0]
for r in range(rounds):
    for label, command in commands if r % 2 == 0 else commands[::-1]:
        start = time.perf_counter()
        subprocess.run(command, shell=True, check=True)
        times[label].append(time.perf_counter() - start)
after = os.getloadavg()[0]
for label, _ in commands:
    median = statistics.median(times[label])
    paired = [a / b for a, b in zip(times[label], times[against])]
    quartiles = statistics.quantiles(paired, n=4) if rounds > 1 else paired * 3
    print(f"{label:>14}: {median * 1000:8.1f} ms  {statistics.median(paired):.2f}x of {against}"
          f" (quartiles {quartiles[0]:.2f}-{quartiles[2]:.2f})")
print(f"load {before:.1f} -> {after:.1f}, {rounds} rounds")
