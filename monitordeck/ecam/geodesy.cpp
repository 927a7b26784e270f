/*
 * Iterates the longitude difference on an auxiliary sphere until it settles, then derives the
 * distance from a series in the ellipsoid's flattening and both azimuths from the final angles.
 */
#include "monitordeck/ecam/geodesy.h"

#include <cmath>

namespace monitordeck {
namespace {

// These constants all describe one ellipsoid: 1 - f, f, f / 16, a² - b², b² and b. Changing one
// means changing them all.
constexpr double kOneMinusF = 0.99664718933526;
constexpr double kF = 0.0033528106647399995;
constexpr double kFOver16 = 0.00020955066654624997;
constexpr double kA2MinusB2 = 272331606106.95312;  // m2
constexpr double kB2 = 40408299984662.05;          // m2
constexpr double kB = 6356752.314245227;           // m

}  // namespace

void GeodesicInverse(const GeoPosition& first, const GeoPosition& second, double result[3]) {
  const double L = second.longitude - first.longitude;
  // Reduced latitudes, which place the two points on the auxiliary sphere.
  const double U1 = std::atan(kOneMinusF * std::tan(first.latitude));
  const double U2 = std::atan(kOneMinusF * std::tan(second.latitude));
  const double sinU1 = std::sin(U1), cosU1 = std::cos(U1), sinU2 = std::sin(U2), cosU2 = std::cos(U2);
  double lambda = L;
  double sinSigma = 0, cosSigma = 0, sigma = 0, cos2Alpha = 0, cos2SigmaM = 0, sinLambda = 0, cosLambda = 0;
  for (int round = 0; round < 40; ++round) {
    sinLambda = std::sin(lambda);
    cosLambda = std::cos(lambda);
    const double t1 = cosU2 * sinLambda, t2 = cosU1 * sinU2 - sinU1 * cosU2 * cosLambda;
    sinSigma = std::sqrt(t1 * t1 + t2 * t2);
    // Coincident points must leave here, because sinSigma is a divisor a few lines down.
    if (sinSigma == 0) {
      result[0] = result[1] = result[2] = 0;
      return;
    }
    cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
    sigma = std::atan2(sinSigma, cosSigma);
    const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
    cos2Alpha = 1 - sinAlpha * sinAlpha;
    cos2SigmaM = cosSigma - 2 * sinU1 * sinU2 / cos2Alpha;
    if (std::isnan(cos2SigmaM)) cos2SigmaM = 0;  // both positions on the equator
    const double C = kFOver16 * cos2Alpha * (4 + kF * (4 - 3 * cos2Alpha));
    const double next =
        L + (1 - C) * kF * sinAlpha *
                (sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (2 * cos2SigmaM * cos2SigmaM - 1)));
    // The last round's lambda stays: the results below use the values computed with it.
    if (std::fabs(next - lambda) <= 5e-16 || round == 39) break;
    lambda = next;
  }
  // From here the ellipsoid enters only through u2: A scales the arc and deltaSigma corrects it.
  // At u2 = 0 they are 1 and 0, leaving the plain arc kB * sigma.
  const double u2 = cos2Alpha * kA2MinusB2 / kB2;
  const double A = 1 + u2 / 16384 * (4096 + u2 * (u2 * (320 - 175 * u2) - 768));
  const double B = u2 / 1024 * (256 + u2 * (u2 * (74 - 47 * u2) - 128));
  const double deltaSigma = B * sinSigma *
                            (cos2SigmaM + B / 4 *
                                              (cosSigma * (2 * cos2SigmaM * cos2SigmaM - 1) -
                                               B / 6 * cos2SigmaM * (4 * sinSigma * sinSigma - 3) *
                                                   (4 * cos2SigmaM * cos2SigmaM - 3)));
  result[2] = kB * A * (sigma - deltaSigma);
  double az1 = std::atan2(cosU2 * sinLambda, cosU1 * sinU2 - sinU1 * cosU2 * cosLambda);
  // atan2 gives negative angles for westerly headings: -pi/2 becomes 3 pi/2.
  if (az1 < 0) az1 += 2 * M_PI;
  result[0] = az1;
  // Adding pi turns the onward heading around. For a second point due east along the equator, pi/2
  // becomes 3 pi/2, which is west, back to the first.
  result[1] = std::atan2(cosU1 * sinLambda, cosU1 * sinU2 * cosLambda - sinU1 * cosU2) + M_PI;
}

}  // namespace monitordeck
