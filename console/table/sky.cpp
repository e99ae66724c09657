#include "console/table/sky.h"

#include <cmath>

#include "control/control.h"
#include "model/constants.h"
#include "observer/clock.h"
#include "observer/horizon.h"
#include "console/terminal/cells.h"
#include "console/terminal/conio.h"
#include "console/table/map.h"
#include "console/table/path.h"
#include "console/table/rows.h"
#include "console/table/screen.h"

constexpr int compass_gap = 1;   // blanks between the rim and a letter, and past it

// What the plot draws, each kind in its colours; where marks share a cell
// the later kind in this order wins.
enum mark { mark_blank, mark_circle, mark_mask, mark_compass, mark_pass, mark_rotator, mark_key, marks };
static const cell mark_look[marks] = {
    {' ', default_colour, default_colour},
    {'-', default_colour, default_colour},
    {'^', 10, default_colour},   // light green: the horizon mask
    {'N', 15, default_colour},   // bright white
    {'.', 14, default_colour},   // yellow
    {'#', 12, default_colour},   // light red
    {'1', 0, 7},                 // black on light grey, as the rows above the horizon
};

// The circles: elevation (degrees).
static const double circles[] = {0, 30, 60};
// The rim's character by the direction of its tangent, in sectors of 45
// degrees of azimuth centred on north, north-east, ...
static const char tangent_char[] = "-\\|/-\\|/";
static const char keys[] = "123456789ABC";

static const struct {
    char letter;
    int east, south;   // the direction outward from the centre
} compass[] = {{'N', 0, -1}, {'E', 1, 0}, {'S', 0, 1}, {'W', -1, 0}};


// The plot without the satellites, for the plan and the horizon mask it
// was made for.
static cell back[grid_rows][grid_cols];
static sky_plan back_plan;
static unsigned back_mask;   // horizon_version() of back

// The mask's line is sampled this often (degrees of azimuth), finer than
// a cell of the largest plot.
constexpr double mask_step = 0.25;

sky_plan sky_fit(int cols, int rows)
{
    sky_plan plan = {0, 0, 0, 0};
    if (cols < sky_min_cols || rows < sky_min_rows)
        return plan;
    // Across: a blank, a letter, a blank, the rim's 4 ry + 1 columns, and
    // the same on the right.  Down: a letter above and below the rim.
    int width = cols - sky_left + 1;
    int across = (width - 1 - 2 * (2 * compass_gap + 1)) / 4;
    int down = (rows - 1 - 2) / 2;
    plan.ry = across < down ? across : down;
    plan.rx = 2 * plan.ry;
    plan.cx = sky_left + (width - 1) / 2;
    plan.cy = 1 + (rows - 1) / 2;
    return plan;
}

sky_spot sky_project(const sky_plan &plan, double azimuth, double elevation)
{
    elevation = elevation < 0 ? 0 : elevation > 90 ? 90 : elevation;
    double r = (90 - elevation) / 90;
    double a = azimuth * de2ra;
    return {plan.cx + (int)lround(r * plan.rx * sin(a)), plan.cy - (int)lround(r * plan.ry * cos(a))};
}

char sky_key(int k)
{
    return k >= 0 && k < page_rows ? keys[k] : ' ';
}

static cell look_of(mark m, char ch)
{
    cell c = mark_look[m];
    c.ch = ch;
    return c;
}

int sky_followed(int offset)
{
    int i = control_followed();
    return i >= 0 ? i : offset;
}

// Where the antenna points, by the rotator's read-back: an elevation past 90
// degrees (a rotator that flips over) points the other way round.
static int rotator_at(double *a, double *e)
{
    if (!control_rotator_at(a, e))
        return 0;
    if (*e > 90) {
        *a = fmod(*a + 180, 360);
        *e = 180 - *e;
    }
    return 1;
}

// The cell `east` columns right and `south` rows down of the centre, on the
// circle of radius rx by ry, in the character of its tangent there.
static void circle_cell(const sky_plan &plan, int east, int south, double rx, double ry)
{
    double a = atan2(east / rx, -south / ry) / de2ra;   // the azimuth there, degrees
    int sector = (int)floor((a + 360 + 22.5) / 45) % 8;
    back[plan.cy + south - 1][plan.cx + east - 1] = look_of(mark_circle, tangent_char[sector]);
}

// A circle one cell thick and without gaps: for every row it crosses the
// two columns it stands at there, and for every column the two rows.
static void make_circle(const sky_plan &plan, double e)
{
    double r = (90 - e) / 90, rx = r * plan.rx, ry = r * plan.ry;
    int rows = (int)lround(ry), cols = (int)lround(rx);
    for (int dy = -rows; dy <= rows; dy++) {
        double f = (double)dy / ry;
        int dx = (int)lround(rx * sqrt(f * f < 1 ? 1 - f * f : 0));
        circle_cell(plan, dx, dy, rx, ry);
        circle_cell(plan, -dx, dy, rx, ry);
    }
    for (int dx = -cols; dx <= cols; dx++) {
        double f = (double)dx / rx;
        int dy = (int)lround(ry * sqrt(f * f < 1 ? 1 - f * f : 0));
        circle_cell(plan, dx, dy, rx, ry);
        circle_cell(plan, dx, -dy, rx, ry);
    }
}

static void make_back(const sky_plan &plan)
{
    for (auto &row : back)
        for (auto &c : row)
            c = mark_look[mark_blank];
    for (double e : circles)
        make_circle(plan, e);
    // The horizon mask where it stands above the rim; a wall (two points
    // at one azimuth) stands as its two ends.
    if (horizon_points() > 0)
        for (double a = 0; a < 360; a += mask_step) {
            const double e = horizon_floor(a);
            if (e <= 0)
                continue;
            const sky_spot p = sky_project(plan, a, e);
            back[p.row - 1][p.col - 1] = mark_look[mark_mask];
        }
    back[plan.cy - 1][plan.cx - 1] = look_of(mark_circle, '+');
    for (const auto &c : compass) {
        int col = plan.cx + c.east * (plan.rx + compass_gap + 1);
        int row = plan.cy + c.south * (plan.ry + 1);
        back[row - 1][col - 1] = look_of(mark_compass, c.letter);
    }
    back_plan = plan;
    back_mask = horizon_version();
}

static int same_plan(const sky_plan &a, const sky_plan &b)
{
    return a.cx == b.cx && a.cy == b.cy && a.rx == b.rx && a.ry == b.ry;
}

void sky_note(int k)
{
    if (k < 0 || k >= page_rows)
        return;
    int cols, rows;
    grid_size(&cols, &rows);
    const int every = map_every_key(cols, rows);
    if (sky_fit(cols, rows).ry == 0 && !every)
        return;
    cell c = mark_look[mark_blank];
    if (row_last(k).up || every) {
        // In the row's own colours, those of its last column.
        c = console_row(first_row + k - 1)[screen_cols - 1];
        c.ch = sky_key(k);
    }
    put_cell(sky_key_col, first_row + k, c);
}

void sky_draw(int offset, int rows)
{
    int term_cols, term_rows;
    grid_size(&term_cols, &term_rows);
    sky_plan plan = sky_fit(term_cols, term_rows);
    // The page's rows without a satellite (fewer sets than before) have no key.
    if (plan.ry > 0 || map_every_key(term_cols, term_rows))
        for (int k = rows; k < page_rows; k++)
            put_cell(sky_key_col, first_row + k, mark_look[mark_blank]);
    if (plan.ry == 0)
        return;
    if (!same_plan(plan, back_plan) || back_mask != horizon_version())
        make_back(plan);
    for (int r = 1; r <= term_rows; r++)
        for (int c = sky_left; c <= term_cols; c++)
            put_cell(c, r, back[r - 1][c - 1]);
    if (const pass_plan *pass = path_of(sky_followed(offset), wall_seconds()))
        for (int s = 0; s < pass->samples; s++) {
            sky_spot p = sky_project(plan, pass->az[s], pass->el[s]);
            put_cell(p.col, p.row, mark_look[mark_pass]);
        }
    double rot_az, rot_el;
    if (rotator_at(&rot_az, &rot_el)) {
        sky_spot p = sky_project(plan, rot_az, rot_el);
        put_cell(p.col, p.row, mark_look[mark_rotator]);
    }
    // The last row first, so that of two keys in one cell the earlier row's
    // stands.
    for (int k = rows - 1; k >= 0; k--) {
        const row_state &row = row_last(k);
        if (row.of != offset + k || !row.up)
            continue;
        sky_spot p = sky_project(plan, row.az, row.el);
        put_cell(p.col, p.row, look_of(mark_key, sky_key(k)));
    }
}

void sky_forget(void)
{
    path_forget();
    rows_forget();
}

int sky_search(int offset, time_t now)
{
    int cols, rows;
    grid_size(&cols, &rows);
    if (sky_fit(cols, rows).ry == 0)
        return 0;
    return path_update(sky_followed(offset), now);
}

void sky_reset(void)
{
    for (auto &row : back)
        for (cell &c : row)
            c = {};
    back_plan = {};
    back_mask = 0;
}
