#!/usr/bin/env python3
"""Writes our own engine performance tables ("PerfDat" files) for both engine families.

The values are smooth made-up curves that give plausible N1 (CFM) and EPR (IAE) limits, idle, EGT, fuel flow
and thrust from idle to take-off; they are not the data of any real engine. Usage:

    tools/perfdat_gen/perfdat_gen.py data        # writes data/kestrane/Tessaro .../PerfDat/*.dat
"""
import os
import sys

ALTITUDES = [0, 10000, 20000, 30000, 41000]
MACHS = [0, 0.2, 0.4, 0.6, 0.8, 0.9]
TEMP_INDEX = [10, 20, 30, 40, 50]  # ISA deviation in degrees, 10 and up

# file, airframe folder, family, size factor (bigger engines: more thrust and fuel)
FILES = [
    ("CFM565B5.dat", "Tessaro A318_A319", "CFM", 0.86),
    ("CFM565B7.dat", "Tessaro A318_A319", "CFM", 0.95),
    ("CFM565B4.dat", "Tessaro A320_A321", "CFM", 1.00),
    ("CFM565B3.dat", "Tessaro A320_A321", "CFM", 1.20),
    ("V2532.dat", "Tessaro A318_A319", "IAE", 0.92),
    ("V2527.dat", "Tessaro A320_A321", "IAE", 1.00),
    ("V2533.dat", "Tessaro A320_A321", "IAE", 1.18),
]


def num(v):
    text = f"{v:.4f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def table(name, rows, columns, groups, value):
    """One table: value(row, column, group) for every row block, column and group."""
    out = [f"[{name}]", "ROW.", " ".join(num(r) for r in rows), "ROWEND.", "COLUMN."]
    for i, _ in enumerate(rows):
        out.append(("COLLINE " if i else "") + " ".join(num(c) for c in columns))
    out += ["COLUMNEND.", "GROUP.", " ".join(num(g) for g in groups), "GROUPEND.", "FORMATEND."]
    for g in groups:
        out.append(" ".join(num(value(r, c, g)) for r in rows for c in columns))
    out.append("//")
    return out


def alt_mach_q(name, value):
    return table(name, ALTITUDES, MACHS, TEMP_INDEX, value)


def cfm(size):
    h = lambda a: a / 41000.0
    hot = lambda q: (q - 10) * 0.12
    lines = []
    lines += alt_mach_q("CLB N1", lambda a, m, q: 85.5 + 6.0 * h(a) + 2.0 * m - hot(q))
    lines += alt_mach_q("MCT N1", lambda a, m, q: 88.5 + 5.5 * h(a) + 2.0 * m - hot(q))
    lines += alt_mach_q("TOGA N1", lambda a, m, q: 93.0 + 4.0 * h(a) + 1.5 * m - hot(q))
    lines += alt_mach_q("FLIGHT IDLE N1", lambda a, m, q: 19.5 + 12.0 * h(a) + 5.0 * m)
    lines += alt_mach_q("FF TOGA", lambda a, m, q: size * 3900 * (1 - 0.55 * h(a)) * (1 + 0.15 * m))
    lines += alt_mach_q("FF IDLE", lambda a, m, q: size * 320 * (1 - 0.3 * h(a)) + 60 * m)
    lines += alt_mach_q("THRUST TOGA", lambda a, m, q: size * 12000 * (1 - 0.28 * m) * (1 - 0.62 * h(a)))
    lines += alt_mach_q("THRUST IDLE", lambda a, m, q: size * 300 * (1 - 0.5 * h(a)))
    return lines


# IAE curves of corrected N1 (percent)
N1S = [0, 20, 40, 60, 80, 90, 100, 110]
EPR_OF_N1 = [1.0, 1.0, 1.02, 1.08, 1.22, 1.34, 1.5, 1.6]
N2_OF_N1 = [0, 58, 72, 83, 92, 96, 99, 103]
EGT_RISE_OF_N1 = [0, 340, 370, 430, 520, 580, 650, 720]


def iae(size):
    h = lambda a: a / 41000.0
    hot = lambda q: (q - 10) * 0.003
    n1_table = lambda name, curve, mach_gain: table(
        name, MACHS, N1S, [0], lambda m, n, g: curve[N1S.index(n)] * (1 + mach_gain * m))
    lines = []
    lines += alt_mach_q("CLB EPR", lambda a, m, q: 1.36 + 0.16 * h(a) + 0.05 * m - hot(q))
    lines += alt_mach_q("MCT EPR", lambda a, m, q: 1.40 + 0.15 * h(a) + 0.05 * m - hot(q))
    lines += alt_mach_q("TOGA EPR", lambda a, m, q: 1.48 + 0.10 * h(a) + 0.04 * m - hot(q))
    lines += alt_mach_q("SPARE", lambda a, m, q: 0)  # the IAE model reads no table 3
    lines += n1_table("EGT RISE", EGT_RISE_OF_N1, 0.05)
    lines += n1_table("EPR OF N1", EPR_OF_N1, 0.0)
    lines += table("FLIGHT IDLE EPR", MACHS, [0, 1], [0], lambda m, c, g: 1.0 + 0.03 * m)
    lines += n1_table("N2 OF N1", N2_OF_N1, 0.0)
    lines += alt_mach_q("THRUST TOGA", lambda a, m, q: size * 11300 * (1 - 0.28 * m) * (1 - 0.62 * h(a)))
    lines += alt_mach_q("THRUST IDLE", lambda a, m, q: size * 300 * (1 - 0.5 * h(a)))
    return lines


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "data"
    for name, airframe, family, size in FILES:
        folder = os.path.join(root, "kestrane", airframe, "PerfDat")
        os.makedirs(folder, exist_ok=True)
        body = cfm(size) if family == "CFM" else iae(size)
        head = [f"// {name}: made-up {family} engine tables, written by tools/perfdat_gen/perfdat_gen.py"]
        with open(os.path.join(folder, name), "w", newline="\r\n") as f:
            f.write("\n".join(head + body) + "\n")


if __name__ == "__main__":
    main()
