// The one instance of each shared variable of the orbital state.
#include "model/constants.h"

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
