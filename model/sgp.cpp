// SGP: secular J2 and drag (through the mean motion derivatives), long-period
// J3 and short-period J2 terms.  The variables keep the report's names.  They
// are file statics that persist between calls, so that propagating one set
// to many times pays for the initialisation once.
#include "model/sgp.h"

#include <cmath>

#include "model/constants.h"

// Set by the initialisation.
static double c1, c2, c3, c4, cosio, sinio, a1, d1, ao, po, xlo;
static double d1o, d2o, d3o, d4o, po2no, omgdt, xnodot, c5, c6;

// Recomputed by every call.
static double a, e, p, xnodes, omgas, xls, axnsl, aynsl, xl, u, eo1;
static double tem5, tem2, sineo1, coseo1, ecose, esine, el2, pl, pl2;
static double r, rdot, rvdot, temp, sinu, cosu, su, sin2u, cos2u;
static double rk, uk, xnodek, xinck;
static double sinuk, cosuk, sinnok, cosnok, sinik, cosik, xmx, xmy;
static double ux, uy, uz, vx, vy, vz;
static int16_t init_error;   // what the set itself rules out, for every call

constexpr int kepler_passes = 11;

void sgp(double tsince)
{
    const double t = tsince;
    int item3;

    if (iflag != 0) {
        c1 = 0.5 * xj2 * ae * ae * 1.5;
        c2 = 0.5 * xj2 * ae * ae / 4.0;
        c3 = 0.5 * xj2 * ae * ae / 2.0;
        c4 = (pow(ae, 3.0) * xj3 / 4.0) / (0.5 * xj2 * ae * ae);
        cosio = cos(xincl);
        sinio = sin(xincl);
        a1 = pow(xke / xno, tothrd);
        d1 = c1 / a1 / a1 * (3.0 * cosio * cosio - 1) / pow(1 - eo * eo, 1.5);
        ao = a1 * (1 - 0.3333333333333333 * d1 - d1 * d1 - 1.654320987654321 * d1 * d1 * d1);
        po = ao * (1 - eo * eo);
        qo = ao * (1 - eo);
        xlo = xmo + omegao + xnodeo;
        d1o = c3 * sinio * sinio;
        d2o = c2 * (7.0 * cosio * cosio - 1);
        d3o = c1 * cosio;
        d4o = d3o * sinio;
        po2no = xno / (po * po);
        omgdt = c1 * po2no * (5.0 * cosio * cosio - 1);
        xnodot = -2.0 * d3o * po2no;
        c5 = 0.5 * c4 * sinio;
        c5 = (5.0 * cosio + 3.0) * c5;
        c5 = c5 / (1 + cosio);
        c6 = c4 * sinio;
        init_error = 0;
        if (!(eo >= 0 && eo < 1))
            init_error = error_eccentricity;
        else if (!(xno > 0))
            init_error = error_motion;
        iflag = 0;
    }
    orbit_error = init_error;
    if (orbit_error != 0)
        return;

    // Secular gravity and drag: the perigee stays put while drag shrinks
    // the semi-major axis.
    a = xno + (2.0 * xndt2o + 3.0 * xndt6o * t) * t;
    if (!(a > 0)) {
        orbit_error = error_motion;   // drag took the mean motion to 0 or below
        return;
    }
    a = ao * pow(xno / a, tothrd);
    e = e6a;
    if (a > qo)
        e = 1 - qo / a;
    if (a * (1 + e) < ae) {
        orbit_error = error_decayed;   // even the apogee is below the surface
        return;
    }
    p = a * (1 - e * e);
    xnodes = xnodeo + xnodot * t;
    omgas = omegao + omgdt * t;
    xls = fmod(xlo + (xno + omgdt + xnodot + (xndt2o + xndt6o * t) * t) * t, twopi);

    // Long-period periodics.
    axnsl = e * cos(omgas);
    aynsl = e * sin(omgas) - c6 / p;
    xl = fmod(xls - c5 / p * axnsl, twopi);

    // Kepler's equation for eo1, with Newton steps capped at one radian.
    // Only the sine and cosine taken at the start of the last pass are used.
    u = fmod(xl - xnodes, twopi);
    eo1 = u;
    tem5 = 1.0;
    item3 = 0;
    while (item3 < kepler_passes) {
        sineo1 = sin(eo1);
        coseo1 = cos(eo1);
        if (fabs(tem5) < e6a)
            break;
        tem5 = 1 - coseo1 * axnsl - sineo1 * aynsl;
        tem5 = (u - aynsl * coseo1 + axnsl * sineo1 - eo1) / tem5;
        tem2 = fabs(tem5);
        if (tem2 > 1.0)
            tem5 = tem2 / tem5;
        eo1 = eo1 + tem5;
        item3 = item3 + 1;
    }

    // Short-period preliminary quantities.
    ecose = axnsl * coseo1 + aynsl * sineo1;
    esine = axnsl * sineo1 - aynsl * coseo1;
    el2 = axnsl * axnsl + aynsl * aynsl;
    if (!(el2 < 1)) {
        // No ellipse: the semi-latus rectum would be 0 or below.
        orbit_error = error_perturbed;
        return;
    }
    pl = a * (1 - el2);
    pl2 = pl * pl;
    r = a * (1 - ecose);
    rdot = xke * sqrt(a) / r * esine;
    rvdot = xke * sqrt(pl) / r;
    temp = esine / (1 + sqrt(1 - el2));
    sinu = a / r * (sineo1 - aynsl - axnsl * temp);
    cosu = a / r * (coseo1 - axnsl + aynsl * temp);
    su = atan2(sinu, cosu);

    // Short-period periodics.
    sin2u = (cosu + cosu) * sinu;
    cos2u = 1 - 2.0 * sinu * sinu;
    rk = r + d1o / pl * cos2u;
    uk = su - d2o / pl2 * sin2u;
    xnodek = xnodes + d3o * sin2u / pl2;
    xinck = xincl + d4o / pl2 * cos2u;

    // Orientation vectors.
    sinuk = sin(uk);
    cosuk = cos(uk);
    sinnok = sin(xnodek);
    cosnok = cos(xnodek);
    sinik = sin(xinck);
    cosik = cos(xinck);
    xmx = -sinnok * cosik;
    xmy = cosnok * cosik;
    ux = xmx * sinuk + cosnok * cosuk;
    uy = xmy * sinuk + sinnok * cosuk;
    uz = sinik * sinuk;
    vx = xmx * cosuk - cosnok * sinuk;
    vy = xmy * cosuk - sinnok * sinuk;
    vz = sinik * cosuk;

    // Position and velocity, earth radii and earth radii per minute, then
    // kilometres and kilometres per second.
    x = rk * ux;
    y = rk * uy;
    z = rk * uz;
    xdot = rdot * ux;
    ydot = rdot * uy;
    zdot = rdot * uz;
    xdot = rvdot * vx + xdot;
    ydot = rvdot * vy + ydot;
    zdot = rvdot * vz + zdot;
    x = x * xkmper / ae;
    y = y * xkmper / ae;
    z = z * xkmper / ae;
    xdot = xdot * xkmper / ae * xmnpda / 86400.0;
    ydot = ydot * xkmper / ae * xmnpda / 86400.0;
    zdot = zdot * xkmper / ae * xmnpda / 86400.0;
    q[0] = x;
    q[1] = y;
    q[2] = z;

    // Numbers that overflowed on the way (an inclination of 180 degrees
    // divides by 1 + cos i = 0), or decayed: below the earth's surface.
    if (!state_finite())
        orbit_error = error_not_finite;
    else if (rk < ae)
        orbit_error = error_decayed;
}

int state_finite(void)
{
    // The squares of the lengths and their product: finite, so is every
    // component, and the range, range rate and angles made from them
    // (km^2, km^2/s^2, km^4/s^2) cannot overflow either.
    double r2 = x * x + y * y + z * z, v2 = xdot * xdot + ydot * ydot + zdot * zdot;
    return std::isfinite(r2) && std::isfinite(v2) && std::isfinite(r2 * v2);
}

void sgp_reset(void)
{
    c1 = c2 = c3 = c4 = cosio = sinio = a1 = d1 = ao = po = xlo = 0;
    d1o = d2o = d3o = d4o = po2no = omgdt = xnodot = c5 = c6 = 0;
    a = e = p = xnodes = omgas = xls = axnsl = aynsl = xl = u = eo1 = 0;
    tem5 = tem2 = sineo1 = coseo1 = ecose = esine = el2 = pl = pl2 = 0;
    r = rdot = rvdot = temp = sinu = cosu = su = sin2u = cos2u = 0;
    rk = uk = xnodek = xinck = 0;
    sinuk = cosuk = sinnok = cosnok = sinik = cosik = xmx = xmy = 0;
    ux = uy = uz = vx = vy = vz = 0;
    init_error = 0;
}
