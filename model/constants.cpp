// The one instance of each shared variable of the orbital state.
#include "model/constants.h"

#include <cstring>

// Holds the state of one satellite at a time in plain globals, all zero at start except qo and
// iflag (model_sgp is 0 too).
double qo = 120.0;
int16_t iflag = 1;

double xmo, xnodeo, omegao, eo, xincl, xno, xndt2o, xndt6o;
int16_t kyear;
double kday;
double bstar;

int16_t orbit_model = model_sgp;
int16_t orbit_error;

double ds50, day;
int16_t year;
char date[date_size];

double x, y, z;
double xdot, ydot, zdot;
double q[3];
double obs[3];
double range, rrate, el, az, satlat, satlon;

// Repeats the starting values above by hand: a variable added there needs its line here too, or
// its value carries over from one test to the next.
void constants_reset(void)
{
    qo = 120.0;
    iflag = 1;
    xmo = xnodeo = omegao = eo = xincl = xno = xndt2o = xndt6o = 0;
    kyear = 0;
    kday = 0;
    bstar = 0;
    orbit_model = model_sgp;
    orbit_error = 0;
    ds50 = day = 0;
    year = 0;
    memset(date, 0, sizeof date);
    x = y = z = 0;
    xdot = ydot = zdot = 0;
    memset(q, 0, sizeof q);
    memset(obs, 0, sizeof obs);
    range = rrate = el = az = satlat = satlon = 0;
}
