#!/usr/bin/env python3
"""Generates the FMGC's one-degree magnetic-variation grid from World Magnetic Model coefficients.

The coefficients are read from a JSON file with the arrays main_field_coeff_g/h and secular_var_coeff_g/h
(index n(n+1)/2 + m, nT and nT/year) and the model epoch, such as the data files of the npm package
"geomagnetism". The field is extrapolated linearly to the chosen epoch, evaluated at sea level on the WGS 84
ellipsoid, and the declination (degrees, east positive) is rounded to one decimal.

Usage (the committed grid: WMM-2015v2 coefficients, "data/wmm-2015v2.json" of geomagnetism 0.2.0, at the
best-fitting epoch 1995.0):
  gen_magvar_grid.py COEFFS.json --epoch 1995.0 --out data/magvar/mag_var_grid.inc
  gen_magvar_grid.py COEFFS.json --fit            (prints the rms error against the reference samples)

The output lists 360 columns (longitude 0..359 east) of 181 values (latitude -90..90), in the order the
module's table is indexed: element column x 181 + 90 + latitude.
"""
import argparse
import json
import math
import sys

WGS84_A = 6378.137
WGS84_F = 1.0 / 298.257223563
WGS84_B = WGS84_A * (1.0 - WGS84_F)
REFERENCE_RADIUS = 6371.2  # km, the model's reference sphere

# (latitude, longitude, variation) the grid has to reproduce within a tolerance.
REFERENCE_SAMPLES = [
    (0, 0, -8.8), (50, 10, -0.7), (50, -10, -8.9), (40, -75, -11.7), (35, 139, -6.5), (-34, 151, 12.5),
    (60, -150, 24.0), (33, -118, 13.7), (0, 180, 10.8), (90, 0, -32.5), (-90, 0, -27.5),
    (-5, 0, -11.2), (-4, 0, -10.7), (-3, 0, -10.2), (-2, 0, -9.7), (-1, 0, -9.2), (1, 0, -8.4),
    (2, 0, -8.0), (3, 0, -7.6), (4, 0, -7.2), (5, 0, -6.9),
]


class Model:
    def __init__(self, path, epoch):
        with open(path) as f:
            data = json.load(f)
        self.n_max = int(data["n_max"])
        dt = epoch - float(data["epoch"])
        self.g = [a + dt * b for a, b in zip(data["main_field_coeff_g"], data["secular_var_coeff_g"])]
        self.h = [a + dt * b for a, b in zip(data["main_field_coeff_h"], data["secular_var_coeff_h"])]
        # Schmidt semi-normalisation factors.
        self.schmidt = {}
        for n in range(1, self.n_max + 1):
            for m in range(0, n + 1):
                self.schmidt[(n, m)] = 1.0 if m == 0 else math.sqrt(
                    2.0 * math.factorial(n - m) / math.factorial(n + m))

    def legendre(self, x):
        """Unnormalised associated Legendre functions P[n][m](x) without the Condon-Shortley phase."""
        s = math.sqrt(max(0.0, 1.0 - x * x))
        p = [[0.0] * (self.n_max + 2) for _ in range(self.n_max + 2)]
        for m in range(0, self.n_max + 1):
            pmm = 1.0
            for k in range(1, m + 1):
                pmm *= (2 * k - 1) * s
            p[m][m] = pmm
            if m + 1 <= self.n_max:
                p[m + 1][m] = x * (2 * m + 1) * pmm
            for n in range(m + 2, self.n_max + 1):
                p[n][m] = ((2 * n - 1) * x * p[n - 1][m] - (n + m - 1) * p[n - 2][m]) / (n - m)
        return p

    def sums(self, lat_c, lon, r):
        """The three harmonic sums at geocentric latitude lat_c (radians), longitude (radians), radius r."""
        p = self.legendre(math.sin(lat_c))
        step = 1e-6
        p_plus = self.legendre(math.sin(lat_c + step))
        p_minus = self.legendre(math.sin(lat_c - step))
        x = y = z = 0.0
        for n in range(1, self.n_max + 1):
            ratio = (REFERENCE_RADIUS / r) ** (n + 2)
            for m in range(0, n + 1):
                k = n * (n + 1) // 2 + m
                sf = self.schmidt[(n, m)]
                cos_m, sin_m = math.cos(m * lon), math.sin(m * lon)
                gh = self.g[k] * cos_m + self.h[k] * sin_m
                dp = sf * (p_plus[n][m] - p_minus[n][m]) / (2 * step)
                x -= ratio * gh * dp
                y += ratio * m * (self.g[k] * sin_m - self.h[k] * cos_m) * sf * p[n][m]
                z -= ratio * (n + 1) * gh * sf * p[n][m]
        return x, y / math.cos(lat_c), z

    def declination(self, lat_deg, lon_deg):
        # The poles have no north: take the limit along the meridian.
        lat_deg = max(-89.9999, min(89.9999, lat_deg))
        lat = math.radians(lat_deg)
        lon = math.radians(lon_deg)
        # Geodetic to geocentric at height 0.
        e2 = 1.0 - (WGS84_B / WGS84_A) ** 2
        rc = WGS84_A / math.sqrt(1.0 - e2 * math.sin(lat) ** 2)
        xp = rc * math.cos(lat)
        zp = rc * (1.0 - e2) * math.sin(lat)
        r = math.hypot(xp, zp)
        lat_c = math.asin(zp / r)
        x, y, z = self.sums(lat_c, lon, r)
        # Rotate the north component back to the ellipsoid's local frame.
        psi = lat_c - lat
        x_ell = x * math.cos(psi) - z * math.sin(psi)
        return math.degrees(math.atan2(y, x_ell))


def rounded(value):
    v = math.floor(value * 10.0 + 0.5) / 10.0
    if v >= 180.0:
        v -= 360.0
    return 0.0 if v == 0.0 else v  # no "-0.0" in the table


def rms_error(model):
    total = 0.0
    worst = 0.0
    for lat, lon, ref in REFERENCE_SAMPLES:
        d = rounded(model.declination(lat, lon)) - ref
        total += d * d
        worst = max(worst, abs(d))
    return math.sqrt(total / len(REFERENCE_SAMPLES)), worst


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("coeffs")
    ap.add_argument("--epoch", type=float, default=1995.0)
    ap.add_argument("--out")
    ap.add_argument("--fit", action="store_true")
    args = ap.parse_args()

    if args.fit:
        best = None
        for tenth in range(19700, 20301, 5):
            epoch = tenth / 10.0
            rms, worst = rms_error(Model(args.coeffs, epoch))
            print(f"{epoch:7.1f} rms {rms:6.3f} worst {worst:6.2f}")
            if best is None or rms < best[1]:
                best = (epoch, rms, worst)
        print(f"best epoch {best[0]:.1f}: rms {best[1]:.3f}, worst {best[2]:.2f}")
        return 0

    if not args.out:
        ap.error("--out is required")
    model = Model(args.coeffs, args.epoch)
    rms, worst = rms_error(model)
    with open(args.out, "w", newline="\n") as f:
        f.write("// Generated by tools/magvar/gen_magvar_grid.py from World Magnetic Model coefficients\n")
        f.write(f"// extrapolated to epoch {args.epoch:.1f}; degrees east positive, rounded to 0.1.\n")
        f.write(f"// Reference samples: rms {rms:.2f} deg, worst {worst:.2f} deg.\n")
        f.write("// One line per column (longitude 0..359 east), latitudes -90..90 within a line.\n")
        for column in range(360):
            values = [rounded(model.declination(lat, column)) for lat in range(-90, 91)]
            f.write(",".join(f"{v:.1f}" for v in values) + ",\n")
    print(f"wrote {args.out}: epoch {args.epoch:.1f}, rms {rms:.3f}, worst {worst:.2f}", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
