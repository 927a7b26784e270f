#!/usr/bin/env python3
"""Writes our own engine performance tables ("PerfDat" files) for both engine families.

The values are smooth made-up curves that give plausible N1 (CFM) and EPR (IAE) limits, idle, EGT, fuel flow
and thrust from idle to take-off; they are not the data of any real engine. Usage:

    tools/perfdat_gen/perfdat_gen.py data        # writes data/kestrane/Tessaro .../PerfDat/*.dat
"""
import math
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


# The engine the host flies (host/aircraft_systems.cpp), that of the flight-management module's predictions:
# climb thrust 127.5 kN for both engines at sea level, lapsing with altitude; thrust from idle to the climb
# limit as the power kThrustExponent of the N1's share; a specific consumption of 1.4e-5 kg/(N s); an idle
# flow falling with density. The ECAM shows the flow of its tables at the host's N1, and the host burns what
# the ECAM shows: so the tables hold the flow of that engine, the same for every airframe (a heavier one needs
# more thrust, at a higher N1).
HOST_THRUST_EXPONENT = 1.3
HOST_TSFC = 1.4e-5  # kg per N per second
HOST_IDLE_FLOW_KGH = 300.0
ECAM_FLOW_EXPONENT = 1.55  # the ECAM's interpolation of the flow between idle and take-off N1
LOWEST_SHARE = 0.15  # of the climb thrust: a light aircraft slow and low


def isa_density_ratio(altitude_ft):
    t = 288.15 - 0.0019812 * min(altitude_ft, 36089.0)
    p = (t / 288.15) ** 5.25588
    if altitude_ft > 36089.0:
        p *= math.exp(-(altitude_ft - 36089.0) * 0.3048 * 9.80665 / (287.053 * t))
    return p * 288.15 / t


def cfm_n1(a, m, q):
    """The climb limit, take-off limit and flight idle of the tables below, N1 percent."""
    h, hot = a / 41000.0, (q - 10) * 0.12
    return 85.5 + 6.0 * h + 2.0 * m - hot, 93.0 + 4.0 * h + 1.5 * m - hot, 19.5 + 12.0 * h + 5.0 * m


def fuel_flow_fit(a, m, q):
    """Flow at idle and at take-off N1, kg/h, so that the ECAM's curve between them gives the host engine's
    flow at the N1 the host sets, from a light aircraft's cruise to take-off."""
    clb, toga, idle = cfm_n1(a, m, q)
    host_idle = 19.5 if a == 0 and m <= 0.2 else 21.0 + 0.3 * min(a, 36089.0) / 1000.0
    sigma = isa_density_ratio(a)
    climb_thrust = 127500.0 / 2.0 * (1.0 - a / 62900.0 - 3e-11 * a * a)
    tsfc = HOST_TSFC
    idle_flow = HOST_IDLE_FLOW_KGH * (0.4 + 0.6 * sigma)
    # Least squares on the relative error of (take-off flow - idle flow), the idle flow held.
    top = ((toga - host_idle) / (clb - host_idle)) ** HOST_THRUST_EXPONENT
    num = den = 0.0
    for k in range(101):
        share = LOWEST_SHARE + (top - LOWEST_SHARE) * k / 100.0
        n1 = host_idle + (clb - host_idle) * share ** (1.0 / HOST_THRUST_EXPONENT)
        flow = max(idle_flow, tsfc * share * climb_thrust * 3600.0)
        w = max(0.0, (n1 - idle) / (toga - idle)) ** ECAM_FLOW_EXPONENT
        num += w * (flow - idle_flow) / flow ** 2
        den += w * w / flow ** 2
    return idle_flow, idle_flow + num / den


def cfm(size):
    h = lambda a: a / 41000.0
    hot = lambda q: (q - 10) * 0.12
    lines = []
    lines += alt_mach_q("CLB N1", lambda a, m, q: cfm_n1(a, m, q)[0])
    lines += alt_mach_q("MCT N1", lambda a, m, q: 88.5 + 5.5 * h(a) + 2.0 * m - hot(q))
    lines += alt_mach_q("TOGA N1", lambda a, m, q: cfm_n1(a, m, q)[1])
    lines += alt_mach_q("FLIGHT IDLE N1", lambda a, m, q: cfm_n1(a, m, q)[2])
    flows = {(a, m, q): fuel_flow_fit(a, m, q) for a in ALTITUDES for m in MACHS for q in TEMP_INDEX}
    lines += alt_mach_q("FF TOGA", lambda a, m, q: flows[(a, m, q)][1])
    lines += alt_mach_q("FF IDLE", lambda a, m, q: flows[(a, m, q)][0])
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
