// SGP4 and its deep-space part, after the revised report's own code: the
// names are the report's.  The quantities of one initialisation are file
// statics that persist between calls, as in sgp, so that propagating one
// set to many times pays for the initialisation once.
#include "model/sgp4.h"

#include <cmath>

#include "model/constants.h"
#include "model/sgp.h"
#include "model/thetag.h"

// WGS-72, at full precision, as the published sets are fitted with.
static const double mu = 398600.8;             // km^3/s^2
static const double radiusearthkm = 6378.135;  // km
// Mean motion, in radians per minute, of a circular orbit at the earth's radius: about 0.0743669.
// With lengths in earth radii, a = (xke4 / n)^(2/3). It is worked out from mu and radiusearthkm,
// so it must stay below both.
static const double xke4 = 60.0 / sqrt(radiusearthkm * radiusearthkm * radiusearthkm / mu);  // per minute
static const double j2 = 0.001082616;
static const double j3 = -0.00000253881;
static const double j4 = -0.00000165597;
static const double j3oj2 = j3 / j2;
static const double pi = 3.14159265358979323846;
static const double twopi4 = 2.0 * pi;
static const double x2o3 = 2.0 / 3.0;
static const double temp4 = 1.5e-12;           // divisor when the inclination is 180 degrees
static const double rptim = 4.37526908801129966e-3;   // earth rotation, rad per minute
// The deep-space integrator goes from the epoch to the moment in steps of
// 720 minutes: a century at most, some 73000 steps (a few milliseconds);
// further from the epoch no set says anything true.
static const double integrator_span = 36525.0 * 1440.0;   // minutes
// Step limit of the loop in dspace: 52596000 minutes / 720 = 73050 steps, plus 2 to spare.
static const int integrator_steps = (int)(integrator_span / 720.0) + 2;

// The quantities of one initialisation, and the integrator's state: the
// element set as initialised (radians, radians per minute; no is the mean
// motion un-Kozai'd), the epoch (days since 1950 Jan 0.0 UTC), the near-earth
// and the deep-space terms.  One list, so that sgp4_keep and sgp4_resume
// copy all of them.
#define SGP4_DOUBLES(X)                                                                                         \
    X(epoch) X(ecco) X(argpo) X(inclo) X(mo) X(no) X(nodeo) X(bstar4)                                           \
    X(aycof) X(con41) X(cc1) X(cc4) X(cc5) X(d2) X(d3) X(d4) X(delmo) X(eta) X(argpdot) X(omgcof) X(sinmao)    \
    X(t2cof) X(t3cof) X(t4cof) X(t5cof) X(x1mth2) X(x7thm1) X(mdot) X(nodedot) X(xlcof) X(xmcof) X(nodecf)     \
    X(d2201) X(d2211) X(d3210) X(d3222) X(d4410) X(d4422) X(d5220) X(d5232) X(d5421) X(d5433) X(dedt) X(del1) \
    X(del2) X(del3) X(didt) X(dmdt) X(dnodt) X(domdt) X(e3) X(ee2) X(peo) X(pgho) X(pho) X(pinco) X(plo)      \
    X(se2) X(se3) X(sgh2) X(sgh3) X(sgh4) X(sh2) X(sh3) X(si2) X(si3) X(sl2) X(sl3) X(sl4) X(gsto) X(xfact)   \
    X(xgh2) X(xgh3) X(xgh4) X(xh2) X(xh3) X(xi2) X(xi3) X(xl2) X(xl3) X(xl4) X(xlamo) X(zmol) X(zmos)         \
    X(atime) X(xli) X(xni) X(xno_in)
// Each use of the list defines its own macro for one name. The declarations, the count, the copies
// and the reset therefore cover the same variables in the same order.
#define SGP4_DECLARE(name) static double name;
SGP4_DOUBLES(SGP4_DECLARE)
#define SGP4_COUNT(name) +1
static_assert(0 SGP4_DOUBLES(SGP4_COUNT) == sgp4_doubles, "sgp4_state holds every double of the list");
// isimp is 1 when the higher drag terms are left out (low perigee or deep space). irez is 0
// without resonance, 1 for one-day and 2 for 12-hour orbits.
static int isimp, irez;
// 'n' for near earth, 'd' for deep space; set by initialise and tested by propagate4.
static char method;
static int16_t epoch_error;   // what the propagation to the epoch said

// What dscom leaves for the initialisation of the deep-space part.
static double snodm, cnodm, sinim, cosim, sinomm, cosomm, dsday, dsem, emsq, gam, rtemsq, s1, s2, s3, s4,
    s5, s6, s7, ss1, ss2, ss3, ss4, ss5, ss6, ss7, sz1, sz2, sz3, sz11, sz12, sz13, sz21, sz22, sz23, sz31,
    sz32, sz33, dsnm, z1, z2, z3, z11, z12, z13, z21, z22, z23, z31, z32, z33;

// Greenwich sidereal angle, rad, of a Julian date (UT1), IAU 1982.
static double gstime(double jdut1)
{
    const double deg2rad = pi / 180.0;
    // Julian centuries since 2000 Jan 1, 12h; negative before it.
    double tut1 = (jdut1 - 2451545.0) / 36525.0;
    double temp = -6.2e-6 * tut1 * tut1 * tut1 + 0.093104 * tut1 * tut1 +
                  (876600.0 * 3600 + 8640184.812866) * tut1 + 67310.54841;   // s
    // 240 seconds of time make one degree (86400 / 360). At tut1 = 0, 67310.54841 s give 280.46
    // degrees, or 4.895 rad.
    temp = fmod(temp * deg2rad / 240.0, twopi4);
    // fmod keeps the sign of its argument, so a date before 2000 can leave a negative angle here.
    if (temp < 0.0)
        temp += twopi4;
    return temp;
}

// Lunar and solar terms of the deep-space part, from the set at the epoch.
static void dscom(double tc)
{
    // zes and zel stand in dpper too, with the same values; a change has to be made in both
    // places.
    const double zes = 0.01675, zel = 0.05490, c1ss = 2.9864797e-6, c1l = 4.7968065e-7;
    const double zsinis = 0.39785416, zcosis = 0.91744867, zcosgs = 0.1945905, zsings = -0.98088458;
    double a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, betasq, cc, ctem, stem, x1, x2, x3, x4, x5, x6, x7, x8,
        xnodce, xnoi, zcosg, zcosgl, zcosh, zcoshl, zcosi, zcosil, zsing, zsingl, zsinh, zsinhl, zsini, zsinil,
        zx, zy;

    // Reads the statics, not arguments: initialise must have set the epoch and the elements, with
    // no already un-Kozai'd.
    dsnm = no;
    dsem = ecco;
    snodm = sin(nodeo);
    cnodm = cos(nodeo);
    sinomm = sin(argpo);
    cosomm = cos(argpo);
    sinim = sin(inclo);
    cosim = cos(inclo);
    emsq = dsem * dsem;
    betasq = 1.0 - emsq;
    rtemsq = sqrt(betasq);

    // dpper subtracts these five from its periodics. At zero they take nothing away.
    peo = 0.0;
    pinco = 0.0;
    plo = 0.0;
    pgho = 0.0;
    pho = 0.0;
    // Days since 1900 Jan 0.5: the epoch counts from Julian date 2433281.5, and 18261.5 less is
    // 2415020.0. tc is in minutes.
    dsday = epoch + 18261.5 + tc / 1440.0;
    xnodce = fmod(4.5236020 - 9.2422029e-4 * dsday, twopi4);
    stem = sin(xnodce);
    ctem = cos(xnodce);
    zcosil = 0.91375164 - 0.03568096 * ctem;
    // zcosil lies between 0.878 and 0.949, so zsinil is at least about 0.314. The divisions by it
    // are then defined, and zsinhl stays below 0.29, which keeps the next root real.
    zsinil = sqrt(1.0 - zcosil * zcosil);
    zsinhl = 0.089683511 * stem / zsinil;
    zcoshl = sqrt(1.0 - zsinhl * zsinhl);
    gam = 5.8351514 + 0.0019443680 * dsday;
    zx = 0.39785416 * stem / zsinil;
    zy = zcoshl * ctem + 0.91744867 * zsinhl * stem;
    // atan2 finds the quadrant from both components; zx and zy are reused as scratch, first for
    // the components and then for the angle.
    zx = atan2(zx, zy);
    zx = gam + zx - xnodce;
    zcosgl = cos(zx);
    zsingl = sin(zx);

    // The sun first, then the moon.
    zcosg = zcosgs;
    zsing = zsings;
    zcosi = zcosis;
    zsini = zsinis;
    // For the sun the node is used as it is; for the moon it is measured from another origin, see
    // the end of the first pass.
    zcosh = cnodm;
    zsinh = snodm;
    cc = c1ss;
    xnoi = 1.0 / dsnm;

    // Both passes run the same formulas on different geometry. The first pass saves its results as
    // ss and sz and then loads the moon's values. The second leaves the moon's in s1 to s7 and z1
    // to z33, where the code below and dsinit expect them.
    for (int lsflg = 1; lsflg <= 2; lsflg++) {
        a1 = zcosg * zcosh + zsing * zcosi * zsinh;
        a3 = -zsing * zcosh + zcosg * zcosi * zsinh;
        a7 = -zcosg * zsinh + zsing * zcosi * zcosh;
        a8 = zsing * zsini;
        a9 = zsing * zsinh + zcosg * zcosi * zcosh;
        a10 = zcosg * zsini;
        a2 = cosim * a7 + sinim * a8;
        a4 = cosim * a9 + sinim * a10;
        a5 = -sinim * a7 + cosim * a8;
        a6 = -sinim * a9 + cosim * a10;

        // x1 to x8 turn the a terms through the argument of perigee; the z terms are built from
        // their products.
        x1 = a1 * cosomm + a2 * sinomm;
        x2 = a3 * cosomm + a4 * sinomm;
        x3 = -a1 * sinomm + a2 * cosomm;
        x4 = -a3 * sinomm + a4 * cosomm;
        x5 = a5 * sinomm;
        x6 = a6 * sinomm;
        x7 = a5 * cosomm;
        x8 = a6 * cosomm;

        z31 = 12.0 * x1 * x1 - 3.0 * x3 * x3;
        z32 = 24.0 * x1 * x2 - 6.0 * x3 * x4;
        z33 = 12.0 * x2 * x2 - 3.0 * x4 * x4;
        z1 = 3.0 * (a1 * a1 + a2 * a2) + z31 * emsq;
        z2 = 6.0 * (a1 * a3 + a2 * a4) + z32 * emsq;
        z3 = 3.0 * (a3 * a3 + a4 * a4) + z33 * emsq;
        z11 = -6.0 * a1 * a5 + emsq * (-24.0 * x1 * x7 - 6.0 * x3 * x5);
        z12 = -6.0 * (a1 * a6 + a3 * a5) + emsq * (-24.0 * (x2 * x7 + x1 * x8) - 6.0 * (x3 * x6 + x4 * x5));
        z13 = -6.0 * a3 * a6 + emsq * (-24.0 * x2 * x8 - 6.0 * x4 * x6);
        z21 = 6.0 * a2 * a5 + emsq * (24.0 * x1 * x5 - 6.0 * x3 * x7);
        z22 = 6.0 * (a4 * a5 + a2 * a6) + emsq * (24.0 * (x2 * x5 + x1 * x6) - 6.0 * (x4 * x7 + x3 * x8));
        z23 = 6.0 * a4 * a6 + emsq * (24.0 * x2 * x6 - 6.0 * x4 * x8);
        // z1, z2 and z3 are doubled in place, so these lines must follow the first assignments
        // above, and z31 to z33 must be known by now.
        z1 = z1 + z1 + betasq * z31;
        z2 = z2 + z2 + betasq * z32;
        z3 = z3 + z3 + betasq * z33;
        // s3 carries the strength of the body (cc) over the mean motion; s2, s4 and s1 are scaled
        // from it, so it comes first. s1 has the eccentricity as a factor and is zero for a
        // circular orbit.
        s3 = cc * xnoi;
        s2 = -0.5 * s3 / rtemsq;
        s4 = s3 * rtemsq;
        s1 = -15.0 * dsem * s4;
        s5 = x1 * x3 + x2 * x4;
        s6 = x2 * x3 + x1 * x4;
        s7 = x2 * x4 - x1 * x3;

        // Without this copy the second pass would overwrite the sun's terms.
        if (lsflg == 1) {
            ss1 = s1;
            ss2 = s2;
            ss3 = s3;
            ss4 = s4;
            ss5 = s5;
            ss6 = s6;
            ss7 = s7;
            sz1 = z1;
            sz2 = z2;
            sz3 = z3;
            sz11 = z11;
            sz12 = z12;
            sz13 = z13;
            sz21 = z21;
            sz22 = z22;
            sz23 = z23;
            sz31 = z31;
            sz32 = z32;
            sz33 = z33;
            zcosg = zcosgl;
            zsing = zsingl;
            zcosi = zcosil;
            zsini = zsinil;
            // Cosine and sine of the difference nodeo - h, where zcoshl and zsinhl are the cosine
            // and sine of h. Both lines read the l values, not zcosh and zsinh, so their order
            // does not matter.
            zcosh = zcoshl * cnodm + zsinhl * snodm;
            zsinh = snodm * zcoshl - cnodm * zsinhl;
            cc = c1l;
        }
    }

    // Angles of the moon and the sun at the epoch; dpper moves them on to the moment asked for.
    zmol = fmod(4.7199672 + 0.22997150 * dsday - gam, twopi4);
    zmos = fmod(6.2565837 + 0.017201977 * dsday, twopi4);

    // Coefficients of the periodics for dpper, which multiplies those ending in 2 by f2, in 3 by
    // f3 and in 4 by the sine. The sun's come from ss and sz, the moon's from s and z as the
    // second pass left them.
    se2 = 2.0 * ss1 * ss6;
    se3 = 2.0 * ss1 * ss7;
    si2 = 2.0 * ss2 * sz12;
    si3 = 2.0 * ss2 * (sz13 - sz11);
    sl2 = -2.0 * ss3 * sz2;
    sl3 = -2.0 * ss3 * (sz3 - sz1);
    sl4 = -2.0 * ss3 * (-21.0 - 9.0 * emsq) * zes;
    sgh2 = 2.0 * ss4 * sz32;
    sgh3 = 2.0 * ss4 * (sz33 - sz31);
    sgh4 = -18.0 * ss4 * zes;
    sh2 = -2.0 * ss2 * sz22;
    sh3 = -2.0 * ss2 * (sz23 - sz21);

    ee2 = 2.0 * s1 * s6;
    e3 = 2.0 * s1 * s7;
    xi2 = 2.0 * s2 * z12;
    xi3 = 2.0 * s2 * (z13 - z11);
    xl2 = -2.0 * s3 * z2;
    xl3 = -2.0 * s3 * (z3 - z1);
    xl4 = -2.0 * s3 * (-21.0 - 9.0 * emsq) * zel;
    xgh2 = 2.0 * s4 * z32;
    xgh3 = 2.0 * s4 * (z33 - z31);
    xgh4 = -18.0 * s4 * zel;
    xh2 = -2.0 * s2 * z22;
    xh3 = -2.0 * s2 * (z23 - z21);
}

// Lunar and solar periodics at `t` minutes.  With `init`, only their values
// at the epoch (peo... pho stay as dscom left them); otherwise applied to the
// elements given.
static void dpper(double t, int init, double *ep, double *inclp, double *nodep, double *argpp, double *mp)
{
    // Rates in radians per minute, in step with the daily ones of dscom: 0.017201977 / 1440 is
    // about zns, and (0.22997150 - 0.0019443680) / 1440 is about znl.
    const double zns = 1.19459e-5, zes = 0.01675, znl = 1.5835218e-4, zel = 0.05490;
    double alfdp, betdp, cosip, cosop, dalf, dbet, dls, f2, f3, pe, pgh, ph, pinc, pl, sel, ses, sghl, sghs,
        shll, shs, sil, sinip, sinop, sinzf, sis, sll, sls, xls, xnoh, zf, zm;

    zm = zmos + zns * t;
    if (init)
        zm = zmos;
    // Mean to true anomaly, to the first order in the eccentricity of the sun's or moon's orbit.
    zf = zm + 2.0 * zes * sin(zm);
    sinzf = sin(zf);
    // f2 equals -cos(2 zf) / 4 and f3 equals -sin(2 zf) / 4, so the terms run at twice the angle
    // and stay within a quarter of their coefficients.
    f2 = 0.5 * sinzf * sinzf - 0.25;
    f3 = -0.5 * sinzf * cos(zf);
    ses = se2 * f2 + se3 * f3;
    sis = si2 * f2 + si3 * f3;
    sls = sl2 * f2 + sl3 * f3 + sl4 * sinzf;
    sghs = sgh2 * f2 + sgh3 * f3 + sgh4 * sinzf;
    shs = sh2 * f2 + sh3 * f3;
    zm = zmol + znl * t;
    if (init)
        zm = zmol;
    zf = zm + 2.0 * zel * sin(zm);
    sinzf = sin(zf);
    f2 = 0.5 * sinzf * sinzf - 0.25;
    f3 = -0.5 * sinzf * cos(zf);
    sel = ee2 * f2 + e3 * f3;
    sil = xi2 * f2 + xi3 * f3;
    sll = xl2 * f2 + xl3 * f3 + xl4 * sinzf;
    sghl = xgh2 * f2 + xgh3 * f3 + xgh4 * sinzf;
    shll = xh2 * f2 + xh3 * f3;
    pe = ses + sel;
    pinc = sis + sil;
    pl = sls + sll;
    pgh = sghs + sghl;
    ph = shs + shll;

    // With init nothing is written back: the elements passed in and the statics stay as they were.
    if (init)
        return;
    pe = pe - peo;
    pinc = pinc - pinco;
    pl = pl - plo;
    pgh = pgh - pgho;
    ph = ph - pho;
    *inclp = *inclp + pinc;
    *ep = *ep + pe;
    // Taken after pinc is added, because both branches below need the perturbed inclination.
    sinip = sin(*inclp);
    cosip = cos(*inclp);

    // Lyddane's modification below 0.2 rad of (perturbed) inclination.
    if (*inclp >= 0.2) {
        // ph is the change of the node times the sine of the inclination. Dividing gives the
        // change itself, which would blow up near zero inclination; hence the other branch below
        // 0.2 rad, about 11.5 degrees. The perigee correction uses the divided ph, so the order
        // counts.
        ph = ph / sinip;
        pgh = pgh - cosip * ph;
        *argpp = *argpp + pgh;
        *nodep = *nodep + ph;
        *mp = *mp + pl;
    } else {
        // Here the node is not corrected directly. Its components sin i sin(node) and sin i
        // cos(node) are, and atan2 turns them back into an angle without dividing by sin i.
        sinop = sin(*nodep);
        cosop = cos(*nodep);
        alfdp = sinip * sinop;
        betdp = sinip * cosop;
        dalf = ph * cosop + pinc * cosip * sinop;
        dbet = -ph * sinop + pinc * cosip * cosop;
        alfdp = alfdp + dalf;
        betdp = betdp + dbet;
        *nodep = fmod(*nodep, twopi4);
        // The sum of mean anomaly, perigee and cos i times the node, with its own correction dls.
        // The perigee is found last, as what remains of this sum once the new node and anomaly are
        // taken off.
        xls = *mp + *argpp + cosip * *nodep;
        dls = pl + pgh - pinc * *nodep * sinip;
        xls = xls + dls;
        xnoh = *nodep;
        *nodep = atan2(alfdp, betdp);
        // atan2 answers from -pi to pi, while the old node may be up to 2 pi either way. With an
        // old node of 6.2 and an answer of -0.08, the node becomes 6.203. Left alone, the jump
        // would enter the perigee below as 2 pi cos i.
        if (fabs(xnoh - *nodep) > pi) {
            if (*nodep < xnoh)
                *nodep = *nodep + twopi4;
            else
                *nodep = *nodep - twopi4;
        }
        *mp = *mp + pl;
        *argpp = xls - *mp - cosip * *nodep;
    }
}

// The deep-space secular rates and, for 12-hour and one-day orbits, the
// resonance terms.
static void dsinit(double t, double tc, double xpidot, double eccsq, double *em, double *argpm, double *inclm,
                   double *mm, double *nm, double *nodem)
{
    const double q22 = 1.7891679e-6, q31 = 2.1460748e-6, q33 = 2.2123015e-7, root22 = 1.7891679e-6,
                 root44 = 7.3636953e-9, root54 = 2.1765803e-9, root32 = 3.7393792e-7, root52 = 1.1428639e-7,
                 znl = 1.5835218e-4, zns = 1.19459e-5;
    double ainv2, aonv = 0.0, cosisq, eoc, f220, f221, f311, f321, f322, f330, f441, f442, f522, f523, f542,
        f543, g200, g201, g211, g300, g310, g322, g410, g422, g520, g521, g532, g533, ses, sgs, sghl, sghs, shs,
        shll, sis, sini2, sls, temp, temp1, theta, xno2, emo, emsqo, dndt;

    irez = 0;
    // Mean motions for periods between 1200 and 1800 minutes. A period of 1436 minutes is
    // 0.0043755 rad per minute and gives 1.
    if ((*nm < 0.0052359877) && (*nm > 0.0034906585))
        irez = 1;
    // Periods of about 680 to 761 minutes, and only with an eccentricity of 0.5 or more; rounder
    // 12-hour orbits get no resonance terms.
    if ((*nm >= 8.26e-3) && (*nm <= 9.24e-3) && (*em >= 0.5))
        irez = 2;

    // Rates due to the sun, from the ss and sz that dscom saved in its first pass.
    ses = ss1 * zns * ss5;
    sis = ss2 * zns * (sz11 + sz13);
    sls = -zns * ss3 * (sz1 + sz3 - 14.0 - 6.0 * emsq);
    sghs = ss4 * zns * (sz31 + sz33 - 6.0);
    shs = -zns * ss2 * (sz21 + sz23);
    // Within 3 degrees of 0 or 180 the node term is dropped, since the division by sin i below
    // would magnify it without limit.
    if ((*inclm < 5.2359877e-2) || (*inclm > pi - 5.2359877e-2))
        shs = 0.0;
    // An inclination of exactly 0 gives a sine of 0; shs is already 0 then and stays so.
    if (sinim != 0.0)
        shs = shs / sinim;
    sgs = sghs - cosim * shs;

    // The moon's share is added, from the s and z of dscom's second pass. These five rates are
    // statics, which dspace multiplies by the time since the epoch on each call.
    dedt = ses + s1 * znl * s5;
    didt = sis + s2 * znl * (z11 + z13);
    dmdt = sls - znl * s3 * (z1 + z3 - 14.0 - 6.0 * emsq);
    sghl = s4 * znl * (z31 + z33 - 6.0);
    shll = -znl * s2 * (z21 + z23);
    if ((*inclm < 5.2359877e-2) || (*inclm > pi - 5.2359877e-2))
        shll = 0.0;
    domdt = sgs + sghl;
    dnodt = shs;
    // shll has not yet been divided by sin i, unlike shs, so the division is made here, for
    // perigee and node alike.
    if (sinim != 0.0) {
        domdt = domdt - cosim / sinim * shll;
        dnodt = dnodt + shll / sinim;
    }

    dndt = 0.0;
    // Greenwich sidereal angle at tc minutes from the epoch. The resonance angles are measured
    // against it, because they follow the earth's turning.
    theta = fmod(gsto + tc * rptim, twopi4);
    *em = *em + dedt * t;
    *inclm = *inclm + didt * t;
    *argpm = *argpm + domdt * t;
    *nodem = *nodem + dnodt * t;
    *mm = *mm + dmdt * t;

    // Without resonance the integrator's variables keep the zeros initialise gave them, and dspace
    // returns before it uses them.
    if (irez == 0)
        return;
    // The inverse of the semi-major axis, in earth radii: a one-day orbit gives about 0.151, an
    // axis of about 6.61.
    aonv = pow(*nm / xke4, x2o3);

    // Geopotential resonance of 12-hour orbits.
    if (irez == 2) {
        cosisq = cosim * cosim;
        // The block below works with the eccentricity of the epoch. em and emsq are borrowed for
        // it and put back at its end, so nothing may leave the block early.
        emo = *em;
        *em = ecco;
        emsqo = emsq;
        emsq = eccsq;
        eoc = *em * emsq;
        // The g terms are polynomials in the eccentricity, in pieces with breaks at 0.65, 0.7 and
        // 0.715. An eccentricity of 0.68 takes the second set for g211 to g422, the quadratic for
        // g520 and the first set for g533, g521 and g532.
        g201 = -0.306 - (*em - 0.64) * 0.440;

        if (*em <= 0.65) {
            g211 = 3.616 - 13.2470 * *em + 16.2900 * emsq;
            g310 = -19.302 + 117.3900 * *em - 228.4190 * emsq + 156.5910 * eoc;
            g322 = -18.9068 + 109.7927 * *em - 214.6334 * emsq + 146.5816 * eoc;
            g410 = -41.122 + 242.6940 * *em - 471.0940 * emsq + 313.9530 * eoc;
            g422 = -146.407 + 841.8800 * *em - 1629.014 * emsq + 1083.4350 * eoc;
            g520 = -532.114 + 3017.977 * *em - 5740.032 * emsq + 3708.2760 * eoc;
        } else {
            g211 = -72.099 + 331.819 * *em - 508.738 * emsq + 266.724 * eoc;
            g310 = -346.844 + 1582.851 * *em - 2415.925 * emsq + 1246.113 * eoc;
            g322 = -342.585 + 1554.908 * *em - 2366.899 * emsq + 1215.972 * eoc;
            g410 = -1052.797 + 4758.686 * *em - 7193.992 * emsq + 3651.957 * eoc;
            g422 = -3581.690 + 16178.110 * *em - 24462.770 * emsq + 12422.520 * eoc;
            if (*em > 0.715)
                g520 = -5149.66 + 29936.92 * *em - 54087.36 * emsq + 31324.56 * eoc;
            else
                g520 = 1464.74 - 4664.75 * *em + 3763.64 * emsq;
        }
        if (*em < 0.7) {
            g533 = -919.22770 + 4988.6100 * *em - 9064.7700 * emsq + 5542.21 * eoc;
            g521 = -822.71072 + 4568.6173 * *em - 8491.4146 * emsq + 5337.524 * eoc;
            g532 = -853.66600 + 4690.2500 * *em - 8624.7700 * emsq + 5341.4 * eoc;
        } else {
            g533 = -37995.780 + 161616.52 * *em - 229838.20 * emsq + 109377.94 * eoc;
            g521 = -51752.104 + 218913.95 * *em - 309468.16 * emsq + 146349.42 * eoc;
            g532 = -40023.880 + 170470.89 * *em - 242699.48 * emsq + 115605.82 * eoc;
        }

        sini2 = sinim * sinim;
        // The f terms depend on the inclination alone. f441 is built on f220, which must come
        // first.
        f220 = 0.75 * (1.0 + 2.0 * cosim + cosisq);
        f221 = 1.5 * sini2;
        f321 = 1.875 * sinim * (1.0 - 2.0 * cosim - 3.0 * cosisq);
        f322 = -1.875 * sinim * (1.0 + 2.0 * cosim - 3.0 * cosisq);
        f441 = 35.0 * sini2 * f220;
        f442 = 39.3750 * sini2 * sini2;
        f522 = 9.84375 * sinim *
               (sini2 * (1.0 - 2.0 * cosim - 5.0 * cosisq) + 0.33333333 * (-2.0 + 4.0 * cosim + 6.0 * cosisq));
        f523 = sinim * (4.92187512 * sini2 * (-2.0 - 4.0 * cosim + 10.0 * cosisq) +
                        6.56250012 * (1.0 + 2.0 * cosim - 3.0 * cosisq));
        f542 = 29.53125 * sinim * (2.0 - 8.0 * cosim + cosisq * (-12.0 + 8.0 * cosim + 10.0 * cosisq));
        f543 = 29.53125 * sinim * (-2.0 - 8.0 * cosim + cosisq * (12.0 + 8.0 * cosim - 10.0 * cosisq));
        xno2 = *nm * *nm;
        ainv2 = aonv * aonv;
        // temp1 gains one factor aonv before each next group: the d2 terms go with the inverse
        // axis squared, the d3 terms with its cube, d4 with the fourth and d5 with the fifth
        // power. Moving a line across such a step changes the power.
        temp1 = 3.0 * xno2 * ainv2;
        temp = temp1 * root22;
        d2201 = temp * f220 * g201;
        d2211 = temp * f221 * g211;
        temp1 = temp1 * aonv;
        temp = temp1 * root32;
        d3210 = temp * f321 * g310;
        d3222 = temp * f322 * g322;
        temp1 = temp1 * aonv;
        // The factor 2 goes with the terms that dspace evaluates at twice the resonance angle:
        // d4410, d4422 and, below, d5421 and d5433.
        temp = 2.0 * temp1 * root44;
        d4410 = temp * f441 * g410;
        d4422 = temp * f442 * g422;
        temp1 = temp1 * aonv;
        temp = temp1 * root52;
        d5220 = temp * f522 * g520;
        d5232 = temp * f523 * g532;
        temp = 2.0 * temp1 * root54;
        d5421 = temp * f542 * g521;
        d5433 = temp * f543 * g533;
        // Resonance angle at the epoch: mean anomaly plus twice the node less twice the sidereal
        // angle. dspace undoes this sum to get the mean anomaly back.
        xlamo = fmod(mo + nodeo + nodeo - theta - theta, twopi4);
        // Rate of that angle without the mean motion itself, so that xni + xfact in dspace is the
        // whole rate while xni varies.
        xfact = mdot + dmdt + 2.0 * (nodedot + dnodt - rptim) - no;
        *em = emo;
        emsq = emsqo;
    }

    // Synchronous resonance of one-day orbits.
    if (irez == 1) {
        g200 = 1.0 + emsq * (-2.5 + 0.8125 * emsq);
        g310 = 1.0 + 2.0 * emsq;
        g300 = 1.0 + emsq * (-6.0 + 6.60937 * emsq);
        f220 = 0.75 * (1.0 + cosim) * (1.0 + cosim);
        f311 = 0.9375 * sinim * sinim * (1.0 + 3.0 * cosim) - 0.75 * (1.0 + cosim);
        f330 = 1.0 + cosim;
        f330 = 1.875 * f330 * f330 * f330;
        // del1 is first the common factor of del2 and del3 and only then takes its own value, so
        // its final line must come last.
        del1 = 3.0 * *nm * *nm * aonv * aonv;
        del2 = 2.0 * del1 * f220 * g200 * q22;
        del3 = 3.0 * del1 * f330 * g300 * q33 * aonv;
        del1 = del1 * f311 * g310 * q31 * aonv;
        // One-day orbits use mean anomaly, node and perigee less the sidereal angle, each once;
        // xfact is again its rate less no.
        xlamo = fmod(mo + nodeo + argpo - theta, twopi4);
        xfact = mdot + xpidot - rptim + dmdt + domdt + dnodt - no;
    }

    // The integrator starts at the epoch.
    xli = xlamo;
    // xni and xli are the mean motion and the resonance angle at the time atime; the three change
    // together.
    xni = no;
    // Zero also tells dspace to begin from the epoch.
    atime = 0.0;
    *nm = no + dndt;
}

// Deep-space secular effects and the resonances, integrated in steps of
// 720 minutes from the epoch or from where the last call stopped.
static void dspace(double t, double tc, double *em, double *argpm, double *inclm, double *mm, double *nodem,
                   double *nm)
{
    // step2 is half the step squared, 720 * 720 / 2 = 259200. It holds for both directions, as the
    // square has no sign.
    const double fasx2 = 0.13130908, fasx4 = 2.8843198, fasx6 = 0.37448087, g22 = 5.7686396, g32 = 0.95240898,
                 g44 = 1.8014998, g52 = 1.0508330, g54 = 4.4108898, stepp = 720.0, stepn = -720.0,
                 step2 = 259200.0;
    double delt, ft, theta, x2li, x2omi, xl, xldot = 0, xnddt = 0, xndt = 0, xomi, dndt;

    dndt = 0.0;
    theta = fmod(gsto + tc * rptim, twopi4);
    *em = *em + dedt * t;
    *inclm = *inclm + didt * t;
    *argpm = *argpm + domdt * t;
    *nodem = *nodem + dnodt * t;
    *mm = *mm + dmdt * t;

    ft = 0.0;
    if (irez == 0)
        return;
    // The integrator only moves away from the epoch. It starts again when t is on the other side
    // of the epoch or nearer to it than atime. After t = 2000 it stands at 1440: t = 2500 needs
    // one more step, t = 1000 a new start. Steps thus fall on multiples of 720 whatever the order
    // of the calls.
    if ((atime == 0.0) || (t * atime <= 0.0) || (fabs(t) < fabs(atime))) {
        atime = 0.0;
        xni = no;
        xli = xlamo;
    }
    // At t = 0 the negative step is chosen, but no step is taken.
    delt = t > 0.0 ? stepp : stepn;
    // The steps are bounded: a moment further from the epoch than the
    // integrator is let go (or no number at all) gives no position.
    if (!(fabs(t) <= integrator_span)) {
        orbit_error = error_far;
        return;
    }

    // Each pass works out the derivatives at atime, then either leaves with them or takes a step.
    // The loop has no condition of its own.
    for (int steps = 0;; steps++) {
        if (steps > integrator_steps) {
            orbit_error = error_far;   // cannot happen within the span; a guard
            return;
        }
        if (irez != 2) {
            // Near-synchronous resonance.
            xndt = del1 * sin(xli - fasx2) + del2 * sin(2.0 * (xli - fasx4)) + del3 * sin(3.0 * (xli - fasx6));
            // xldot is the rate of the resonance angle, xndt the rate of the mean motion and xnddt
            // the rate of xndt, which is the derivative by the angle times xldot.
            xldot = xni + xfact;
            xnddt = del1 * cos(xli - fasx2) + 2.0 * del2 * cos(2.0 * (xli - fasx4)) +
                    3.0 * del3 * cos(3.0 * (xli - fasx6));
            xnddt = xnddt * xldot;
        } else {
            // Near half-day resonance.
            xomi = argpo + argpdot * atime;
            // The perigee is taken at atime, not at t, to match xli.
            x2omi = xomi + xomi;
            x2li = xli + xli;
            xndt = d2201 * sin(x2omi + xli - g22) + d2211 * sin(xli - g22) + d3210 * sin(xomi + xli - g32) +
                   d3222 * sin(-xomi + xli - g32) + d4410 * sin(x2omi + x2li - g44) + d4422 * sin(x2li - g44) +
                   d5220 * sin(xomi + xli - g52) + d5232 * sin(-xomi + xli - g52) +
                   d5421 * sin(xomi + x2li - g54) + d5433 * sin(-xomi + x2li - g54);
            xldot = xni + xfact;
            // The derivative by xli of the sum above: the four terms in x2li gain a factor 2 and
            // are gathered in the last bracket.
            xnddt = d2201 * cos(x2omi + xli - g22) + d2211 * cos(xli - g22) + d3210 * cos(xomi + xli - g32) +
                    d3222 * cos(-xomi + xli - g32) + d5220 * cos(xomi + xli - g52) +
                    d5232 * cos(-xomi + xli - g52) +
                    2.0 * (d4410 * cos(x2omi + x2li - g44) + d4422 * cos(x2li - g44) +
                           d5421 * cos(xomi + x2li - g54) + d5433 * cos(-xomi + x2li - g54));
            xnddt = xnddt * xldot;
        }
        // Less than one step is left. xli, xni and atime stay on the whole step for the next call,
        // and the remainder ft is bridged below with the derivatives just found.
        if (fabs(t - atime) < stepp) {
            ft = t - atime;
            break;
        }
        // A second-order Taylor step. All three derivatives belong to the old atime, so none may
        // be recomputed between these lines.
        xli = xli + xldot * delt + xndt * step2;
        xni = xni + xndt * delt + xnddt * step2;
        atime = atime + delt;
    }

    *nm = xni + xndt * ft + xnddt * ft * ft * 0.5;
    // The same series over the remainder, written to a local so that the integrator's state is not
    // disturbed.
    xl = xli + xldot * ft + xndt * ft * ft * 0.5;
    // Solves the definition of the resonance angle for the mean anomaly, using node, perigee and
    // sidereal angle at t; the secular rates must have been added to them before. This replaces
    // the value the caller passed in.
    if (irez != 1)
        *mm = xl - 2.0 * *nodem + 2.0 * theta;
    else
        *mm = xl - *nodem - *argpm + theta;
    dndt = *nm - no;
    *nm = no + dndt;
}

// Declared ahead because initialise ends with a propagation.
static void propagate4(double t);

// Everything that depends only on the element set.
static void initialise(void)
{
    double ao, ainv, con42, cosio, sinio, cosio2, eccsq, omeosq, posq, rp, rteosq, cc1sq, cc2, cc3, coef,
        coef1, cosio4, eeta, etasq, perige, pinvsq, psisq, qzms24, sfour, temp, temp1, temp2, temp3, tsi,
        xpidot, xhdot1, qzms2t, ss, ak, dd1, del, adel, po, argpm, nodem, inclm, mm, nm, em, tc;

    epoch = epoch_days(kyear, kday);
    ecco = eo;
    argpo = omegao;
    inclo = xincl;
    mo = xmo;
    no = xno;
    nodeo = xnodeo;
    bstar4 = bstar;
    // The mean motion as given; no is replaced below.
    xno_in = xno;

    isimp = 0;
    method = 'n';
    // The branches below set only some of these. Clearing them all keeps terms of an earlier set,
    // such as d2 to d4 or the resonance terms, out of this one.
    aycof = con41 = cc1 = cc4 = cc5 = d2 = d3 = d4 = delmo = eta = argpdot = omgcof = sinmao = t2cof = t3cof =
        t4cof = t5cof = x1mth2 = x7thm1 = mdot = nodedot = xlcof = xmcof = nodecf = 0.0;
    irez = 0;
    d2201 = d2211 = d3210 = d3222 = d4410 = d4422 = d5220 = d5232 = d5421 = d5433 = dedt = del1 = del2 = del3 =
        didt = dmdt = dnodt = domdt = e3 = ee2 = peo = pgho = pho = pinco = plo = se2 = se3 = sgh2 = sgh3 =
            sgh4 = sh2 = sh3 = si2 = si3 = sl2 = sl3 = sl4 = gsto = xfact = xgh2 = xgh3 = xgh4 = xh2 = xh3 =
                xi2 = xi3 = xl2 = xl3 = xl4 = xlamo = zmol = zmos = atime = xli = xni = 0.0;

    // Heights of 78 and 120 km as used by the drag terms: ss is a radius in earth radii, qzms2t
    // the fourth power of the 42 km between them.
    ss = 78.0 / radiusearthkm + 1.0;
    temp = (120.0 - 78.0) / radiusearthkm;
    qzms2t = temp * temp * temp * temp;

    // Epoch quantities, and the mean motion un-Kozai'd.
    eccsq = ecco * ecco;
    omeosq = 1.0 - eccsq;
    rteosq = sqrt(omeosq);
    cosio = cos(inclo);
    cosio2 = cosio * cosio;
    // A first semi-major axis from the mean motion as given. The series in del corrects it, and
    // the corrected axis gives the del that divides the mean motion.
    ak = pow(xke4 / no, x2o3);
    dd1 = 0.75 * j2 * (3.0 * cosio2 - 1.0) / (rteosq * omeosq);
    del = dd1 / (ak * ak);
    adel = ak * (1.0 - del * del - del * (1.0 / 3.0 + 134.0 * del * del / 81.0));
    del = dd1 / (adel * adel);
    no = no / (1.0 + del);
    // The axis again, now from the corrected mean motion; the terms below rest on this pair.
    ao = pow(xke4 / no, x2o3);
    sinio = sin(inclo);
    po = ao * omeosq;
    con42 = 1.0 - 5.0 * cosio2;
    // Equal to 3 cos^2 i - 1, since con42 is 1 - 5 cos^2 i.
    con41 = -con42 - cosio2 - cosio2;
    ainv = 1.0 / ao;
    (void)ainv;
    posq = po * po;
    rp = ao * (1.0 - ecco);
    gsto = gstime(epoch + 2433281.5);

    // A perigee below 220 km drops the higher drag terms.
    isimp = rp < 220.0 / radiusearthkm + 1.0;
    sfour = ss;
    qzms24 = qzms2t;
    perige = (rp - 1.0) * radiusearthkm;
    // Perigees below 156 km change s and qoms2t.
    if (perige < 156.0) {
        // A perigee of 130 km gives 52 km, and one of 90 km gives 20 km. The pieces meet: 156 - 78
        // = 78 and 98 - 78 = 20. sfour is a height in km until the end of this block, where it
        // becomes a radius like ss.
        sfour = perige - 78.0;
        if (perige < 98.0)
            sfour = 20.0;
        temp = (120.0 - sfour) / radiusearthkm;
        qzms24 = temp * temp * temp * temp;
        sfour = sfour / radiusearthkm + 1.0;
    }
    pinvsq = 1.0 / posq;

    tsi = 1.0 / (ao - sfour);
    eta = ao * ecco * tsi;
    etasq = eta * eta;
    eeta = ecco * eta;
    // Made positive because it is raised to the power 3.5, which has no real value for a negative
    // number.
    psisq = fabs(1.0 - etasq);
    coef = qzms24 * pow(tsi, 4.0);
    coef1 = coef / pow(psisq, 3.5);
    cc2 = coef1 * no *
          (ao * (1.0 + 1.5 * etasq + eeta * (4.0 + etasq)) +
           0.375 * j2 * tsi / psisq * con41 * (8.0 + 3.0 * etasq * (8.0 + etasq)));
    cc1 = bstar4 * cc2;
    cc3 = 0.0;
    // Nearly circular orbits skip this term, which divides by the eccentricity.
    if (ecco > 1.0e-4)
        cc3 = -2.0 * coef * tsi * j3oj2 * no * sinio / ecco;
    x1mth2 = 1.0 - cosio2;
    cc4 = 2.0 * no * coef1 * ao * omeosq *
          (eta * (2.0 + 0.5 * etasq) + ecco * (0.5 + 2.0 * etasq) -
           j2 * tsi / (ao * psisq) *
               (-3.0 * con41 * (1.0 - 2.0 * eeta + etasq * (1.5 - 0.5 * eeta)) +
                0.75 * x1mth2 * (2.0 * etasq - eeta * (1.0 + etasq)) * cos(2.0 * argpo)));
    cc5 = 2.0 * coef1 * ao * omeosq * (1.0 + 2.75 * (etasq + eeta) + eeta * etasq);
    cosio4 = cosio2 * cosio2;
    temp1 = 1.5 * j2 * pinvsq * no;
    temp2 = 0.5 * temp1 * j2 * pinvsq;
    temp3 = -0.46875 * j4 * pinvsq * pinvsq * no;
    mdot = no + 0.5 * temp1 * rteosq * con41 + 0.0625 * temp2 * rteosq * (13.0 - 78.0 * cosio2 + 137.0 * cosio4);
    argpdot = -0.5 * temp1 * con42 + 0.0625 * temp2 * (7.0 - 114.0 * cosio2 + 395.0 * cosio4) +
              temp3 * (3.0 - 36.0 * cosio2 + 49.0 * cosio4);
    xhdot1 = -temp1 * cosio;
    nodedot = xhdot1 + (0.5 * temp2 * (4.0 - 19.0 * cosio2) + 2.0 * temp3 * (3.0 - 7.0 * cosio2)) * cosio;
    xpidot = argpdot + nodedot;
    omgcof = bstar4 * cc3 * cos(argpo);
    xmcof = 0.0;
    // eeta holds the eccentricity as a factor, so the same limit protects this division.
    if (ecco > 1.0e-4)
        xmcof = -x2o3 * coef * bstar4 / eeta;
    nodecf = 3.5 * omeosq * xhdot1 * cc1;
    t2cof = 1.5 * cc1;
    // At 180 degrees 1 + cos i is zero; temp4 then takes its place as divisor.
    if (fabs(cosio + 1.0) > 1.5e-12)
        xlcof = -0.25 * j3oj2 * sinio * (3.0 + 5.0 * cosio) / (1.0 + cosio);
    else
        xlcof = -0.25 * j3oj2 * sinio * (3.0 + 5.0 * cosio) / temp4;
    aycof = -0.5 * j3oj2 * sinio;
    temp = 1.0 + eta * cos(mo);
    // Values at the epoch. propagate4 subtracts delmo and sinmao, so that its periodic drag terms
    // begin at zero.
    delmo = temp * temp * temp;
    sinmao = sin(mo);
    x7thm1 = 7.0 * cosio2 - 1.0;

    // The period in minutes, from the corrected mean motion, decides on the deep-space part. isimp
    // is set whatever the perigee, so such sets use the short drag series.
    if (twopi4 / no >= deep_period) {
        method = 'd';
        isimp = 1;
        tc = 0.0;
        inclm = inclo;
        // dscom comes first: dpper needs its coefficients, and dsinit its s and z terms, sinim and
        // cosim. dsinit also needs gsto, mdot and nodedot from above.
        dscom(tc);
        dpper(0.0, 1, &ecco, &inclo, &nodeo, &argpo, &mo);
        argpm = 0.0;
        nodem = 0.0;
        mm = 0.0;
        em = dsem;
        nm = dsnm;
        // With t = 0 the secular rates add nothing to the elements passed. What counts is what the
        // call leaves in the statics: the rates, the resonance terms and the integrator's start.
        dsinit(0.0, tc, xpidot, eccsq, &em, &argpm, &inclm, &mm, &nm, &nodem);
    }

    if (isimp != 1) {
        // Coefficients of the higher powers of time. d2, d3 and d4 go with the second, third and
        // fourth power of cc1, and each is built on the one before.
        cc1sq = cc1 * cc1;
        d2 = 4.0 * ao * tsi * cc1sq;
        temp = d2 * tsi * cc1 / 3.0;
        d3 = (17.0 * ao + sfour) * temp;
        d4 = 0.5 * temp * ao * tsi * (221.0 * ao + 31.0 * sfour) * cc1;
        t3cof = d2 + 2.0 * cc1sq;
        t4cof = 0.25 * (3.0 * d3 + cc1 * (12.0 * d2 + 10.0 * cc1sq));
        t5cof = 0.2 * (3.0 * d4 + 12.0 * cc1 * d3 + 6.0 * d2 * d2 + 15.0 * cc1sq * (2.0 * d2 + cc1sq));
    }
    // As the report: a first propagation to the epoch, which also tells an
    // error there; such a set gives no position at any time.
    propagate4(0.0);
    // Kept apart from orbit_error, which every propagation overwrites.
    epoch_error = orbit_error;
}

// One propagation of the initialised set to `t` minutes; sets orbit_error.
static void propagate4(double t)
{
    double am, axnl, aynl, betal, cnod, cos2u, coseo1 = 0, cosi, cosip, cosisq, cossu, cosu, delm, delomg, em,
        ecose, el2, eo1, ep, esine, argpm, argpp, argpdf, pl, mrt = 0.0, mvt, rdotl, rl, rvdot, rvdotl, sin2u,
        sineo1 = 0, sini, sinip, sinsu, sinu, snod, su, t2, t3, t4, tem5, temp, temp1, temp2, tempa, tempe,
        templ, u, ux, uy, uz, vx, vy, vz, inclm, mm, nm, nodem, xinc, xincp, xl, xlm, mp, xmdf, xmx, xmy,
        nodedf, xnode, nodep, tc, sinim4, cosim4;
    // Speed unit, earth radii times xke4 per minute turned into km/s: about 7.905.
    const double vkmpersec = radiusearthkm * xke4 / 60.0;

    orbit_error = 0;
    // Secular gravity and atmospheric drag.
    xmdf = mo + mdot * t;
    argpdf = argpo + argpdot * t;
    nodedf = nodeo + nodedot * t;
    argpm = argpdf;
    mm = xmdf;
    t2 = t * t;
    nodem = nodedf + nodecf * t2;
    // The drag factors: the axis is multiplied by the square of tempa, the eccentricity loses
    // tempe, and the mean anomaly gains no times templ.
    tempa = 1.0 - cc1 * t;
    tempe = bstar4 * cc4 * t;
    templ = t2cof * t2;

    if (isimp != 1) {
        delomg = omgcof * t;
        temp = 1.0 + eta * cos(xmdf);
        delm = xmcof * (temp * temp * temp - delmo);
        // What the mean anomaly gains the perigee loses, so their sum is unchanged. tempe below
        // needs the new mm.
        temp = delomg + delm;
        mm = xmdf + temp;
        argpm = argpdf - temp;
        t3 = t2 * t;
        t4 = t3 * t;
        tempa = tempa - d2 * t2 - d3 * t3 - d4 * t4;
        tempe = tempe + bstar4 * cc5 * (sin(mm) - sinmao);
        templ = templ + t3cof * t3 + t4 * (t4cof + t * t5cof);
    }

    nm = no;
    em = ecco;
    inclm = inclo;
    if (method == 'd') {
        tc = t;
        // Works on local copies of the elements. It adds the lunar and solar rates and, with
        // resonance, replaces mm and nm by the integrator's values.
        dspace(t, tc, &em, &argpm, &inclm, &mm, &nodem, &nm);
        if (orbit_error != 0)
            return;
    }
    // Must precede the power below, which has no real value for a negative mean motion.
    if (nm <= 0.0) {
        orbit_error = error_motion;
        return;
    }
    am = pow((xke4 / nm), x2o3) * tempa * tempa;
    // The mean motion is derived again from the axis that drag has changed, so that the two still
    // belong together.
    nm = xke4 / pow(am, 1.5);
    em = em - tempe;
    // Drag may bring the eccentricity slightly below zero; down to -0.001 this is accepted and
    // raised to 1.0e-6 below.
    if ((em >= 1.0) || (em < -0.001)) {
        orbit_error = error_eccentricity;
        return;
    }
    if (em < 1.0e-6)
        em = 1.0e-6;
    mm = mm + no * templ;
    // The sum is taken before the angles are reduced; the mean anomaly is then recovered from the
    // reduced ones.
    xlm = mm + argpm + nodem;

    nodem = fmod(nodem, twopi4);
    argpm = fmod(argpm, twopi4);
    xlm = fmod(xlm, twopi4);
    mm = fmod(xlm - argpm - nodem, twopi4);

    sinim4 = sin(inclm);
    cosim4 = cos(inclm);

    // Lunar and solar periodics.
    ep = em;
    xincp = inclm;
    argpp = argpm;
    nodep = nodem;
    mp = mm;
    sinip = sinim4;
    cosip = cosim4;
    if (method == 'd') {
        // Changes only the copies; em, inclm and the statics of the set keep the values without
        // periodics.
        dpper(t, 0, &ep, &xincp, &nodep, &argpp, &mp);
        // A negative inclination is the same plane with the node half a turn on. Taking pi from
        // the perigee keeps the satellite at the same place.
        if (xincp < 0.0) {
            xincp = -xincp;
            nodep = nodep + pi;
            argpp = argpp - pi;
        }
        if ((ep < 0.0) || (ep > 1.0)) {
            orbit_error = error_perturbed;
            return;
        }
    }

    // Long-period periodics.
    if (method == 'd') {
        // The periodics changed the inclination, so the coefficients that depend on it are made
        // anew in each deep-space call. They overwrite the statics, which near-earth sets take
        // from initialise unchanged.
        sinip = sin(xincp);
        cosip = cos(xincp);
        aycof = -0.5 * j3oj2 * sinip;
        if (fabs(cosip + 1.0) > 1.5e-12)
            xlcof = -0.25 * j3oj2 * sinip * (3.0 + 5.0 * cosip) / (1.0 + cosip);
        else
            xlcof = -0.25 * j3oj2 * sinip * (3.0 + 5.0 * cosip) / temp4;
    }
    axnl = ep * cos(argpp);
    temp = 1.0 / (am * (1.0 - ep * ep));
    aynl = ep * sin(argpp) + temp * aycof;
    xl = mp + argpp + nodep + temp * xlcof * axnl;

    // Kepler's equation, with steps limited to 0.95 rad.
    u = fmod(xl - nodep, twopi4);
    eo1 = u;
    // Any value of 1.0e-12 or more serves, to let the first pass run.
    tem5 = 9999.9;
    // Ends when a correction falls below 1.0e-12, or after 10 passes. sineo1 and coseo1 belong to
    // the angle before the last correction.
    for (int ktr = 1; fabs(tem5) >= 1.0e-12 && ktr <= 10; ktr++) {
        sineo1 = sin(eo1);
        coseo1 = cos(eo1);
        // The slope of Kepler's equation, which divides the remaining error on the next line.
        tem5 = 1.0 - coseo1 * axnl - sineo1 * aynl;
        tem5 = (u - aynl * coseo1 + axnl * sineo1 - eo1) / tem5;
        if (fabs(tem5) >= 0.95)
            tem5 = tem5 > 0.0 ? 0.95 : -0.95;
        eo1 = eo1 + tem5;
    }

    // Short-period preliminary quantities.
    ecose = axnl * coseo1 + aynl * sineo1;
    esine = axnl * sineo1 - aynl * coseo1;
    el2 = axnl * axnl + aynl * aynl;
    pl = am * (1.0 - el2);
    // Tested ahead of the roots of pl and 1 - el2, which would not be real for an el2 above 1.
    if (pl < 0.0) {
        orbit_error = error_latus;
        return;
    }
    rl = am * (1.0 - ecose);
    rdotl = sqrt(am) * esine / rl;
    rvdotl = sqrt(pl) / rl;
    betal = sqrt(1.0 - el2);
    temp = esine / (1.0 + betal);
    sinu = am / rl * (sineo1 - aynl - axnl * temp);
    cosu = am / rl * (coseo1 - axnl + aynl * temp);
    su = atan2(sinu, cosu);
    // Sine and cosine of twice the argument of latitude by the double-angle formulas. They come
    // from su before its correction below, as the periodics require.
    sin2u = (cosu + cosu) * sinu;
    cos2u = 1.0 - 2.0 * sinu * sinu;
    temp = 1.0 / pl;
    temp1 = 0.5 * j2 * temp;
    temp2 = temp1 * temp;

    // Short-period periodics.
    if (method == 'd') {
        cosisq = cosip * cosip;
        // The same for the short-period terms: for deep space they follow the perturbed
        // inclination of this call.
        con41 = 3.0 * cosisq - 1.0;
        x1mth2 = 1.0 - cosisq;
        x7thm1 = 7.0 * cosisq - 1.0;
    }
    mrt = rl * (1.0 - 1.5 * temp2 * betal * con41) + 0.5 * temp1 * x1mth2 * cos2u;
    su = su - 0.25 * temp2 * x7thm1 * sin2u;
    xnode = nodep + 1.5 * temp2 * cosip * sin2u;
    xinc = xincp + 1.5 * temp2 * cosip * sinip * cos2u;
    // mvt is the speed along the radius and rvdot the one across it. nm / xke4 brings the
    // corrections to the units of rdotl and rvdotl.
    mvt = rdotl - nm * temp1 * x1mth2 * sin2u / xke4;
    rvdot = rvdotl + nm * temp1 * (x1mth2 * cos2u + 1.5 * con41) / xke4;

    // Orientation vectors.
    sinsu = sin(su);
    cossu = cos(su);
    snod = sin(xnode);
    cnod = cos(xnode);
    sini = sin(xinc);
    cosi = cos(xinc);
    xmx = -snod * cosi;
    xmy = cnod * cosi;
    ux = xmx * sinsu + cnod * cossu;
    uy = xmy * sinsu + snod * cossu;
    uz = sini * sinsu;
    vx = xmx * cossu - cnod * sinsu;
    vy = xmy * cossu - snod * sinsu;
    vz = sini * cossu;

    // Position and velocity, km and km/s.
    x = (mrt * ux) * radiusearthkm;
    y = (mrt * uy) * radiusearthkm;
    z = (mrt * uz) * radiusearthkm;
    // u points to the satellite and v at right angles to it in the plane of the orbit, so the
    // velocity is the sum of the two parts.
    xdot = (mvt * ux + rvdot * vx) * vkmpersec;
    ydot = (mvt * uy + rvdot * vy) * vkmpersec;
    zdot = (mvt * uz + rvdot * vz) * vkmpersec;
    q[0] = x;
    q[1] = y;
    q[2] = z;

    // Numbers that overflowed on the way, or decayed: below the earth's
    // surface.
    if (!state_finite())
        orbit_error = error_not_finite;
    else if (mrt < 1.0)
        orbit_error = error_decayed;
}

// Saves the initialised set and the integrator's place, together with the set they belong to,
// which sgp4_resume compares. The results of dscom that are not in the list are needed during
// initialisation only and are not saved.
void sgp4_keep(sgp4_state *kept)
{
    int k = 0;
#define SGP4_KEEP(name) kept->d[k++] = name;
    SGP4_DOUBLES(SGP4_KEEP)
    kept->isimp = isimp;
    kept->irez = irez;
    kept->method = method;
    kept->epoch_error = epoch_error;
    kept->set = set_in_state();
}

// Returns 0 and changes nothing when the set now in the state is not the one kept. Otherwise it
// restores everything sgp4_keep saved and returns 1, and the next call of sgp4 goes on without
// initialising.
int sgp4_resume(const sgp4_state *kept)
{
    if (!same_set(kept->set, set_in_state()))
        return 0;
    int k = 0;
// Reads the array in the order sgp4_keep wrote it, as both expand the same list.
#define SGP4_RESUME(name) name = kept->d[k++];
    SGP4_DOUBLES(SGP4_RESUME)
    isimp = kept->isimp;
    irez = kept->irez;
    method = kept->method;
    epoch_error = kept->epoch_error;
    // Left set, it would make sgp4 initialise again and discard what was just restored.
    iflag = 0;
    return 1;
}

// A non-zero iflag marks a new set. After changing the elements the caller must set it, or the old
// set goes on being propagated.
void sgp4(double tsince)
{
    if (iflag != 0) {
        initialise();
        iflag = 0;
    }
    if (epoch_error != 0) {
        orbit_error = epoch_error;   // the set fails at its epoch already
        return;
    }
    propagate4(tsince);
}

// Any model other than model_sgp4 runs sgp. Both clear the same iflag but keep separate statics,
// so it has to be set again when the model changes; otherwise the other model would go on with
// whatever set it last initialised.
void propagate(double tsince)
{
    if (orbit_model == model_sgp4)
        sgp4(tsince);
    else
        sgp(tsince);
}

// Clears only this file's statics, not iflag or the orbital state. A propagation after it needs
// iflag set, or a successful sgp4_resume, to have a set to work on.
void sgp4_reset(void)
{
#define SGP4_ZERO(name) name = 0;
    SGP4_DOUBLES(SGP4_ZERO)
#undef SGP4_ZERO
    isimp = irez = 0;
    method = 0;
    epoch_error = 0;
    snodm = cnodm = sinim = cosim = sinomm = cosomm = dsday = dsem = emsq = gam = rtemsq = 0;
    s1 = s2 = s3 = s4 = s5 = s6 = s7 = 0;
    ss1 = ss2 = ss3 = ss4 = ss5 = ss6 = ss7 = 0;
    sz1 = sz2 = sz3 = sz11 = sz12 = sz13 = sz21 = sz22 = sz23 = sz31 = sz32 = sz33 = 0;
    dsnm = 0;
    z1 = z2 = z3 = z11 = z12 = z13 = z21 = z22 = z23 = z31 = z32 = z33 = 0;
}
