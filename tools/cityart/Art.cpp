// The demo city's pictures. Everything is an isometric box, a pyramid roof,
// an ellipse or a glow, in the lattice of the city grid: one cell step along
// x is (+104, -52) pixels, along y (+104, +52), at 80 pixels a world unit.
#include <algorithm>
#include <cmath>

#include "tools/cityart/CityArt.h"

namespace cityart {

namespace {

// The channels are given as 0..255, but a is already a fraction from 0 to 1.
Color rgb(int r, int g, int b, float a = 1) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }
// Factors above 1 lighten, so each channel is capped at 1: a blue of 248 times 1.06 would be 263
// and stays at 255. Alpha is left as it is, so shading never changes how solid a shape is.
Color scaled(Color c, float k) {
    return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a};
}
Vector2 lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }

// Draws the line as a quad: n is the perpendicular of a-b, half the width long, and is added and
// taken away at both ends. The ends are cut square. Equal end points draw nothing, which also
// avoids dividing by a zero length.
void line(Canvas& c, Vector2 a, Vector2 b, float width, Color col) {
    Vector2 d = b - a;
    const float len = std::hypot(d.x, d.y);
    if (len <= 0) return;
    const Vector2 n{-d.y / len * width / 2, d.x / len * width / 2};
    c.polygon({a + n, b + n, b - n, a - n}, col);
}

// The footprint corners of a box of sx x sy cells around c, lifted by z:
// A left, B bottom (nearest the viewer), C right, D top.
struct Foot {
    Vector2 A, B, C, D;
};
// hx and hy are half the box's extent along each grid axis, so the corners are c plus or minus
// both. For one cell, sx = sy = 1, A is c + (-104, 0), B is c + (0, -52), C is c + (104, 0) and D
// is c + (0, 52). Canvas y grows upwards, so z is simply added to y.
Foot foot(Vector2 c, float sx, float sy, float z = 0) {
    const Vector2 hx{52 * sx, -26 * sx}, hy{52 * sy, 26 * sy}, up{0, z};
    return {c - hx - hy + up, c + hx - hy + up, c + hx + hy + up, c - hx + hy + up};
}

// sx and sy are in cells, while z0, the height of the underside, and h are in pixels. Stacked
// boxes share one centre and differ in z0.
struct Box {
    float sx, sy, z0, h;
    Color left, right, top;
};
// Two front faces and the top; the faces darken a little towards the ground.
void box(Canvas& cv, Vector2 c, const Box& b) {
    const Foot f = foot(c, b.sx, b.sy, b.z0);
    const Vector2 up{0, b.h};
    // Shade is measured in canvas height from B, the nearest corner, not from the foot of the wall
    // at each x. For house_a (wall 46) it is 0.88 at B and 0.94 at 23 pixels up, but A lies 37
    // pixels above B, so the wall already starts at about 0.98 there.
    const float y0 = f.B.y;
    auto shaded = [&](Color col) {
        // The returned lambda copies what it needs, since it is used after shaded has returned. A
        // height below 1 counts as 1, so a flat box does not divide by zero.
        return [col, y0, h = std::max(1.0f, b.h)](float, float y) {
            return scaled(col, 0.88f + 0.12f * std::clamp((y - y0) / h, 0.0f, 1.0f));
        };
    };
    cv.polygon({f.A, f.B, f.B + up, f.A + up}, shaded(b.left));
    cv.polygon({f.B, f.C, f.C + up, f.B + up}, shaded(b.right));
    cv.polygon({f.A + up, f.B + up, f.C + up, f.D + up}, b.top);
}

// A quad on the left (A-B) or right (B-C) face: u along the face, v up.
std::vector<Vector2> onFace(const Foot& f, bool leftFace, float u0, float u1, float v0, float v1) {
    // u is a fraction of the face's width, but v is in pixels above the height at which f was
    // taken. The corners go lower start, lower end, upper end, upper start; drawBuilding relies on
    // the first and third being opposite.
    const Vector2 p = leftFace ? f.A : f.B, q = leftFace ? f.B : f.C;
    return {lerp(p, q, u0) + Vector2{0, v0}, lerp(p, q, u1) + Vector2{0, v0}, lerp(p, q, u1) + Vector2{0, v1},
            lerp(p, q, u0) + Vector2{0, v1}};
}

// Each layer becomes a sprite of its own. Light and Snow hold just what is added over Body, so
// they have to repeat its geometry exactly.
enum class Layer { Body, Light, Snow };

struct Building {
    std::string name;
    float s;     // footprint in cells (square)
    float wall;  // wall height, pixels
    float roof;  // pyramid height; 0 for a flat roof
    Color wallL, wallR, roofC;
    int rows, cols;  // windows per face
    bool chimney;
};

// Built on the first call and kept, so the reference stays valid. The order here is also the order
// of buildingKinds() and of the building sprites.
const std::vector<Building>& buildings() {
    static const std::vector<Building> b = {
        {"house_a", 0.72f, 46, 44, rgb(160, 108, 74), rgb(118, 78, 54), rgb(150, 52, 44), 1, 2, true},
        {"house_b", 0.78f, 58, 34, rgb(150, 152, 162), rgb(108, 110, 124), rgb(46, 92, 104), 2, 2, false},
        {"apartment", 0.82f, 132, 0, rgb(150, 86, 68), rgb(110, 60, 50), rgb(92, 86, 84), 4, 3, false},
        {"workshop", 0.86f, 56, 0, rgb(118, 130, 116), rgb(84, 94, 84), rgb(80, 82, 86), 1, 3, true},
        {"hall", 0.84f, 72, 58, rgb(176, 160, 126), rgb(132, 118, 92), rgb(70, 60, 96), 2, 3, false},
    };
    return b;
}

// Leaves about 12 pixels round the footprint, which is 208 * s wide and 104 * s high, and puts
// corner B 12 pixels above the bottom edge. For house_a that is a 173 x 228 canvas with its centre
// at (86.5, 49.4). The chimney's 40 pixels are added on top of the roof height.
Canvas buildingCanvas(const Building& b, Vector2& centre) {
    const int w = int(208 * b.s) + 24;
    const int h = int(104 * b.s + b.wall + b.roof + (b.chimney ? 40 : 0)) + 24;
    centre = {w / 2.0f, 12 + 52 * b.s};
    return Canvas(w, h);
}

// Draws one layer from the back to the front. The shapes that appear in several layers are worked
// out from the same f, top and apex, so a change to the geometry reaches all of them.
void drawBuilding(Canvas& cv, Vector2 c, const Building& b, Layer layer) {
    const Foot f = foot(c, b.s, b.s);
    const Foot top = foot(c, b.s, b.s, b.wall);
    const Vector2 apex = c + Vector2{0, b.wall + b.roof};
    const Color glass = rgb(44, 56, 78), lit = rgb(255, 214, 126), halo = rgb(255, 190, 96, 0.32f);
    const Color snow = rgb(240, 245, 252), snowDark = rgb(206, 216, 236);
    if (layer == Layer::Body) {
        // roofs keep a little frost even when the building is not snowed in
        const Color roof{b.roofC.r * 0.78f + 0.22f, b.roofC.g * 0.78f + 0.22f, b.roofC.b * 0.78f + 0.24f, 1};
        box(cv, c, {b.s, b.s, 0, b.wall, b.wallL, b.wallR, roof});
        // The back slopes go first because the front ones cover them. They show only when the roof
        // is lower than 52 * s, the height of D over the centre: house_b has a roof of 34 against
        // 40.6, so a strip stays visible, while house_a has 44 against 37.4 and hides them.
        if (b.roof > 0) {
            cv.polygon({top.D, top.A, apex}, scaled(roof, 0.8f));
            cv.polygon({top.C, top.D, apex}, scaled(roof, 0.7f));
            cv.polygon({top.A, top.B, apex}, scaled(roof, 1.12f));
            cv.polygon({top.B, top.C, apex}, scaled(roof, 0.85f));
            line(cv, top.B, apex, 2.5f, rgb(236, 242, 252, 0.85f));
        } else {
            // a parapet round the flat roof
            const Foot in = foot(c, b.s * 0.86f, b.s * 0.86f, b.wall);
            // The inner quad is darker and 86% as wide as the roof, so the strip of lighter roof
            // left round it reads as the raised edge.
            cv.polygon({in.A, in.B, in.C, in.D}, scaled(roof, 0.8f));
        }
        // the door on the left face
        cv.polygon(onFace(f, true, 0.42f, 0.58f, 0, std::min(30.0f, b.wall * 0.55f)), rgb(62, 44, 34));
    }
    // Drawn after the roof so that it stands in front of it. The base lies on the back right edge,
    // 35% of the way from D to C, and is raised by 35% of the roof height; on a flat roof there is
    // no lift.
    if (b.chimney && layer != Layer::Light) {
        const Vector2 base = lerp(top.D, top.C, 0.35f) + Vector2{0, b.roof * 0.35f};
        if (layer == Layer::Body) {
            cv.polygon({base + Vector2{-8, 0}, base + Vector2{8, 0}, base + Vector2{8, 36}, base + Vector2{-8, 36}},
                       rgb(90, 70, 64));
            cv.ellipse(base + Vector2{0, 36}, 8, 4, rgb(40, 34, 32));
        } else {
            // One pixel higher and slightly larger than the chimney's mouth in the body layer, so
            // it covers the dark opening.
            cv.ellipse(base + Vector2{0, 37}, 9, 4.5f, snow);
        }
    }
    // windows: dark glass by day, warm light at night
    for (int face = 0; face < 2; ++face)
        for (int r = 0; r < b.rows; ++r)
            for (int k = 0; k < b.cols; ++k) {
                // A pane fills 0.28 to 0.72 of its column, which leaves a gap on both sides.
                const float u0 = (k + 0.28f) / b.cols, u1 = (k + 0.72f) / b.cols;
                // Skips ground floor panes on the left face that overlap u 0.4 to 0.6. With three
                // columns the middle one (0.43 to 0.57) goes; with two, the panes end at 0.36 and
                // start at 0.64, so both stay.
                if (face == 0 && u0 < 0.6f && u1 > 0.4f && r == 0) continue;  // the door
                // Row 0 is the lowest. For house_b (wall 58, two rows) a storey is 58 / 2.15,
                // about 27 pixels, so the panes span 8 to 20 and 35 to 47.
                const float v0 = b.wall * (r + 0.3f) / (b.rows + 0.15f), v1 = v0 + b.wall * 0.45f / (b.rows + 0.15f);
                const auto quad = onFace(f, face == 0, u0, u1, v0, v1);
                if (layer == Layer::Body) cv.polygon(quad, face == 0 ? glass : scaled(glass, 0.8f));
                if (layer == Layer::Light) {
                    const Vector2 mid = (quad[0] + quad[2]) * 0.5f;
                    // The halo goes under its own pane, which keeps the lit colour clear.
                    cv.glow(mid, 18, halo);
                    cv.polygon(quad, lit);
                }
            }
    if (layer == Layer::Snow) {
        // The same outlines and the same order as the roof in the body layer, so the snow covers
        // it exactly, including the strip of back slope on house_b.
        if (b.roof > 0) {
            cv.polygon({top.D, top.A, apex}, snowDark);
            cv.polygon({top.C, top.D, apex}, scaled(snowDark, 0.92f));
            cv.polygon({top.A, top.B, apex}, snow);
            cv.polygon({top.B, top.C, apex}, snowDark);
        } else {
            cv.polygon({top.A, top.B, top.C, top.D}, snow);
        }
        // snow banked against the walls
        cv.ellipse(lerp(f.A, f.B, 0.25f) + Vector2{0, 3}, 16, 6, snow);
        cv.ellipse(lerp(f.B, f.C, 0.7f) + Vector2{0, 3}, 18, 6, snowDark);
    }
}

SpriteArt buildingSprite(const Building& b, Layer layer) {
    Vector2 c;
    // The canvas size and centre depend on b alone, so the three layers of a building have equal
    // pictures and equal coordinates.
    Canvas cv = buildingCanvas(b, c);
    drawBuilding(cv, c, b, layer);
    // The body keeps the bare name, which is the one buildingKinds() gives out.
    const char* suffix = layer == Layer::Body ? "" : layer == Layer::Light ? "_light" : "_snow";
    return {b.name + suffix, std::move(cv), {c.x / cv.width(), c.y / cv.height()}};
}

// The boiler: a 2 x 2 iron house with a tall chimney and a furnace door.
SpriteArt boilerSprite(Layer layer) {
    const float s = 1.72f, wall = 92;
    // The extra 210 pixels hold the chimney. Its foot is at about y = 255 and the glow at its
    // mouth reaches 255 + 204 + 34 = 493, inside a canvas 510 high.
    Canvas cv(int(208 * s) + 30, int(104 * s + wall + 210) + 30);
    const Vector2 c{cv.width() / 2.0f, 15 + 52 * s};
    const Foot f = foot(c, s, s), top = foot(c, s, s, wall);
    // (A + C) / 2 is the middle of the roof, so the chimney stands 35% of the way from the back
    // corner towards it.
    const Vector2 stack = lerp(top.D, (top.A + top.C) * 0.5f, 0.35f);
    const Color iron = rgb(82, 84, 96), ironDark = rgb(56, 58, 70), copper = rgb(178, 104, 58);
    if (layer == Layer::Body) {
        box(cv, c, {s, s, 0, wall, iron, ironDark, rgb(70, 72, 80)});
        for (float v : {0.3f, 0.72f}) {  // copper bands
            cv.polygon(onFace(f, true, 0, 1, wall * v, wall * v + 7), copper);
            cv.polygon(onFace(f, false, 0, 1, wall * v, wall * v + 7), scaled(copper, 0.75f));
        }
        // The furnace door, on the right face. The light layer fills the same quad, so the two
        // must change together.
        cv.polygon(onFace(f, false, 0.38f, 0.62f, 8, 48), rgb(30, 24, 22));
        cv.polygon(
            {stack + Vector2{-26, 0}, stack + Vector2{26, 0}, stack + Vector2{22, 200}, stack + Vector2{-22, 200}},
            [&](float x, float) {
                // Lit from the left like the walls: the factor falls from 1.2 at the left edge of
                // the foot to 0.7 at the right.
                return scaled(rgb(96, 74, 66), 0.7f + 0.5f * std::clamp((stack.x + 26 - x) / 52, 0.0f, 1.0f));
            });
        // The bands are 50 wide at both heights, while the chimney narrows to about 47 at the
        // upper one, so they stand out a little from it.
        for (float v : {60.0f, 130.0f})
            cv.polygon({stack + Vector2{-25, v}, stack + Vector2{25, v}, stack + Vector2{25, v + 6},
                        stack + Vector2{-25, v + 6}},
                       copper);
        cv.ellipse(stack + Vector2{0, 200}, 22, 9, rgb(28, 24, 24));
    } else if (layer == Layer::Light) {
        // Centred on the door, at half its width and halfway between 8 and 48, and drawn before
        // the fill so the door stays bright.
        cv.glow(lerp(f.B, f.C, 0.5f) + Vector2{0, 28}, 60, rgb(255, 130, 40, 0.55f));
        cv.polygon(onFace(f, false, 0.38f, 0.62f, 8, 48), rgb(255, 170, 60));
        cv.glow(stack + Vector2{0, 204}, 34, rgb(255, 120, 40, 0.5f));
        // Smaller than the 22 x 9 mouth in the body layer, so a dark rim is left round the fire.
        cv.ellipse(stack + Vector2{0, 200}, 18, 7, rgb(255, 150, 60));
    } else {
        cv.polygon({top.A, top.B, top.C, top.D}, rgb(240, 245, 252));
        cv.ellipse(stack + Vector2{0, 202}, 24, 9, rgb(236, 242, 252));
        cv.ellipse(lerp(f.A, f.B, 0.3f) + Vector2{0, 4}, 30, 9, rgb(240, 245, 252));
    }
    return {layer == Layer::Body    ? "boiler"
            : layer == Layer::Light ? "boiler_light"
                                    : "boiler_snow",
            std::move(cv),
            {c.x / cv.width(), c.y / cv.height()}};
}

// Draws one ground diamond; the name chooses the surface, and one that is not matched below gets
// snow. The random numbers come from one generator in a fixed order, so adding or removing a draw
// changes what follows it.
SpriteArt tileSprite(const std::string& name, uint32_t seed) {
    Canvas cv(212, 108);
    const Vector2 c{106, 54};
    // 2% larger than the cell's own half size of 104 x 52, so neighbouring tiles overlap slightly
    // and no seam shows between them.
    const float hw = 104 * 1.02f, hh = 52 * 1.02f;
    Rng rng(seed);
    std::vector<float> noise(212 * 108);
    // Filled before the polygon is drawn, so the grain of a pixel does not depend on the order in
    // which the canvas asks for colours.
    for (auto& n : noise) n = rng.unit();
    std::vector<std::pair<Vector2, Vector2>> cracks;
    // The cracks are drawn from the generator for all surfaces, though just the ice uses them; the
    // road's snow patches come after them in the sequence.
    for (int i = 0; i < 5; ++i) {
        Vector2 a{c.x + (rng.unit() - 0.5f) * 150, c.y + (rng.unit() - 0.5f) * 60};
        cracks.push_back({a, a + Vector2{(rng.unit() - 0.5f) * 70, (rng.unit() - 0.5f) * 30}});
    }
    cv.polygon({{c.x - hw, c.y}, {c.x, c.y - hh}, {c.x + hw, c.y}, {c.x, c.y + hh}}, [&](float x, float y) {
        // The clamps keep the index inside the 212 x 108 table for points on or past the canvas
        // edge.
        const float n = noise[size_t(std::clamp(int(y), 0, 107)) * 212 + size_t(std::clamp(int(x), 0, 211))];
        // Distance from the centre in diamond shape: 0 in the middle, 1 on the border. Beyond 0.93
        // the tile is darkened into a thin rim.
        const float edge = std::abs(x - c.x) / hw + std::abs(y - c.y) / hh;
        const float rim = edge > 0.93f ? 0.95f : 1.0f;
        if (name == "tile_road") {
            // Halving the x distance makes the joints run parallel to the cell's edges. They form
            // nested diamonds 18 pixels apart: 36 pixels to the side of the centre gives 18,
            // remainder 0, and so a dark joint.
            const float stone = std::fmod(std::abs(x - c.x) * 0.5f + std::abs(y - c.y), 18.0f) < 1.5f ? 0.9f : 1.0f;
            return scaled(rgb(150, 148, 150), (0.92f + 0.1f * n) * rim * stone);
        }
        if (name == "tile_ice") return scaled(rgb(178, 218, 238), (0.96f + 0.06f * n) * rim);
        if (name == "tile_plaza") return scaled(rgb(172, 176, 186), (0.94f + 0.08f * n) * rim);
        const float sparkle = n > 0.985f ? 1.06f : 1.0f;
        return scaled(rgb(232, 238, 248), (0.96f + 0.04f * n) * rim * sparkle);
    });
    if (name == "tile_ice")
        for (auto& [a, b] : cracks) line(cv, a, b, 1.2f, rgb(240, 250, 255, 0.8f));
    if (name == "tile_road")
        for (int i = 0; i < 10; ++i)
            cv.ellipse({c.x + (rng.unit() - 0.5f) * 150, c.y + (rng.unit() - 0.5f) * 50}, 10, 4,
                       rgb(236, 240, 248, 0.55f));
    return {name, std::move(cv), {0.5f, 0.5f}};
}

// Vehicles: a base box and a cab at the front end; directions 1..4 as the
// movers number them (1: +y, 2: -x, 3: -y, 4: +x), turns square-on.
SpriteArt vehicleSprite(const std::string& kind, int dir, bool turn) {
    // The pivot at the end divides c by 110 and 84 as plain numbers, so a new canvas size must be
    // changed there too.
    Canvas cv(110, 84);
    const Vector2 c{55, 24};
    const bool alongY = dir == 1 || dir == 3;
    const float len = 0.5f, wid = 0.28f;
    // The long side follows the axis of travel; a turn uses a square that suits both axes.
    const float sx = turn ? 0.38f : alongY ? wid : len, sy = turn ? 0.38f : alongY ? len : wid;
    const bool truck = kind == "truck";
    const Color body = truck ? rgb(208, 156, 48) : rgb(186, 52, 44);
    cv.ellipse(c + Vector2{0, -2}, 44 * (sx + sy), 14 * (sx + sy), rgb(20, 30, 50, 0.25f));  // shadow
    // The body spans 4 to 18 pixels above the ground, which is why the cab starts at 18.
    box(cv, c, {sx, sy, 4, 14, body, scaled(body, 0.72f), scaled(body, 1.12f)});
    Vector2 front{0, 0};
    if (!turn) {
        // Half a cell step in the direction of travel, y upwards. For direction 1 the cab moves by
        // (52, 26) * 0.15 = (7.8, 3.9), which keeps it within the body's length. In a turn it
        // stays in the middle.
        const Vector2 step = dir == 1   ? Vector2{52, 26}
                             : dir == 2 ? Vector2{-52, 26}
                             : dir == 3 ? Vector2{-52, -26}
                                        : Vector2{52, -26};
        front = step * (len * 0.3f);
    }
    const float cs = turn ? 0.3f : 0.24f;
    box(cv, c + front, {cs, cs, 18, 12, rgb(190, 214, 232), rgb(120, 150, 176), scaled(body, 1.2f)});
    if (truck) box(cv, c - front, {cs * 0.9f, cs * 0.9f, 18, 6, rgb(40, 38, 40), rgb(28, 26, 28), rgb(22, 22, 24)});
    // Gives names such as car_1 and, for a turn, car_t1.
    return {kind + (turn ? "_t" : "_") + std::to_string(dir), std::move(cv), {c.x / 110, c.y / 84}};
}

SpriteArt walkerSprite(int dir, bool turn) {
    Canvas cv(30, 52);
    // Directions 2 and 3 move left on the screen, so the arm is drawn on that side.
    const float side = (dir == 2 || dir == 3) ? -1.0f : 1.0f;
    // Directions 3 and 4 come down the screen towards the viewer, so the face and scarf show; a
    // turn is drawn facing too.
    const bool facing = dir == 3 || dir == 4 || turn;
    cv.ellipse({15, 4}, 9, 3, rgb(20, 30, 50, 0.25f));
    cv.polygon({{10, 4}, {13, 4}, {13, 16}, {10, 16}}, rgb(40, 36, 40));
    cv.polygon({{17, 4}, {20, 4}, {20, 16}, {17, 16}}, rgb(40, 36, 40));
    const Color coat = dir % 2 ? rgb(70, 86, 120) : rgb(104, 70, 60);
    cv.polygon({{7, 14}, {23, 14}, {20, 34}, {10, 34}}, coat);
    cv.polygon({{15 + side * 6, 20}, {15 + side * 9, 20}, {15 + side * 9, 32}, {15 + side * 6, 32}},
               scaled(coat, 0.8f));
    cv.ellipse({15, 38}, 6, 6, facing ? rgb(232, 190, 160) : rgb(120, 86, 60));
    cv.ellipse({15, 43}, 7, 4, rgb(120, 86, 60));
    if (facing) cv.polygon({{12, 36}, {18, 36}, {18, 37.5f}, {12, 37.5f}}, rgb(180, 40, 40));  // scarf
    // The pivot is at y = 4, the soles of the feet, so the figure stands on its position.
    return {std::string(turn ? "walker_t" : "walker_") + std::to_string(dir), std::move(cv), {0.5f, 4.0f / 52}};
}

SpriteArt glowSprite(const std::string& name, int size, Color col) {
    Canvas cv(size, size);
    // The radius is half the canvas, so the glow just reaches the edges.
    cv.glow({size / 2.0f, size / 2.0f}, size / 2.0f, col);
    return {name, std::move(cv), {0.5f, 0.5f}};
}

// Both pictures share the canvas size and the pivot at the foot of the post, so the light falls on
// the lamp head when laid over the lamp.
SpriteArt lampSprite(bool light) {
    Canvas cv(40, 110);
    if (!light) {
        cv.ellipse({20, 6}, 8, 3, rgb(20, 30, 50, 0.3f));
        cv.polygon({{18.5f, 6}, {21.5f, 6}, {21, 84}, {19, 84}}, rgb(44, 48, 56));
        cv.polygon({{13, 84}, {27, 84}, {24, 94}, {16, 94}}, rgb(60, 64, 72));
        cv.ellipse({20, 95}, 5, 2.5f, rgb(236, 242, 252));
    } else {
        cv.glow({20, 86}, 20, rgb(255, 210, 130, 0.7f));
        cv.polygon({{15, 84}, {25, 84}, {23, 90}, {17, 90}}, rgb(255, 236, 170));
    }
    return {light ? "lamp_light" : "lamp", std::move(cv), {0.5f, 6.0f / 110}};
}

// The construction site: a slab, scaffolding and a half-built wall; the
// crane's mast and jib; the hook with and without its load.
std::vector<SpriteArt> constructionSprites() {
    std::vector<SpriteArt> out;
    {
        Canvas cv(200, 160);
        const Vector2 c{100, 52};
        box(cv, c, {0.8f, 0.8f, 0, 8, rgb(150, 150, 156), rgb(116, 116, 124), rgb(170, 170, 176)});
        // Starts at 8, the top of the slab.
        box(cv, c + Vector2{-16, 8}, {0.45f, 0.5f, 8, 34, rgb(178, 120, 84), rgb(132, 88, 62), rgb(120, 96, 80)});
        // Lifted by the slab's 8 pixels, so the posts stand on it and the rail heights count from
        // there.
        const Foot f = foot(c, 0.8f, 0.8f, 8);
        const Color wood = rgb(128, 92, 52);
        for (Vector2 p : {f.A, f.B, f.C, f.D}) line(cv, p, p + Vector2{0, 70}, 3, wood);
        // Rails run along the two front edges only.
        for (float v : {30.0f, 62.0f}) {
            line(cv, f.A + Vector2{0, v}, f.B + Vector2{0, v}, 2.5f, wood);
            line(cv, f.B + Vector2{0, v}, f.C + Vector2{0, v}, 2.5f, wood);
        }
        line(cv, f.A + Vector2{0, 2}, f.B + Vector2{0, 60}, 1.5f, wood);
        out.push_back({"site", std::move(cv), {c.x / 200, c.y / 160}});
    }
    {
        Canvas cv(190, 280);
        const Color yellow = rgb(232, 182, 40), dark = rgb(150, 110, 20);
        line(cv, {40, 10}, {40, 250}, 8, yellow);
        // Slanted ties across the mast, each beginning at the height where the last one ended.
        for (float y = 20; y < 245; y += 22) line(cv, {36, y}, {44, y + 22}, 1.5f, dark);
        line(cv, {20, 250}, {180, 250}, 7, yellow);
        line(cv, {40, 272}, {180, 252}, 1.5f, dark);
        line(cv, {40, 272}, {20, 252}, 1.5f, dark);
        cv.polygon({{10, 244}, {30, 244}, {30, 258}, {10, 258}}, rgb(90, 90, 96));
        cv.polygon({{32, 256}, {48, 256}, {48, 270}, {32, 270}}, rgb(70, 120, 160));
        // The pivot is the foot of the mast, not the middle of the picture, which is mostly jib.
        out.push_back({"crane", std::move(cv), {40.0f / 190, 10.0f / 280}});
    }
    for (bool load : {false, true}) {
        Canvas cv(60, 140);
        line(cv, {30, 40}, {30, 140}, 1.2f, rgb(40, 40, 44));
        cv.polygon({{27, 36}, {33, 36}, {33, 42}, {27, 42}}, rgb(60, 60, 66));
        if (load) box(cv, {30, 22}, {0.35f, 0.1f, 0, 8, rgb(150, 104, 60), rgb(112, 76, 44), rgb(170, 122, 74)});
        // The pivot is the top of the rope, so the hook hangs down from its position. Both
        // pictures have the same size, so swapping them does not move the hook.
        out.push_back({load ? "hook_load" : "hook", std::move(cv), {0.5f, 1.0f}});
    }
    return out;
}

}  // namespace

const std::vector<std::string>& buildingKinds() {
    static const std::vector<std::string> kinds = [] {
        std::vector<std::string> k;
        // Taken from the building table, so a new row there appears here and in drawCitySprites()
        // without further changes.
        for (auto& b : buildings()) k.push_back(b.name);
        return k;
    }();
    return kinds;
}

// Returns 55 sprites in a fixed order: tiles, buildings, boiler, vehicles, walkers, lamps,
// construction site, then the small effects.
std::vector<SpriteArt> drawCitySprites() {
    std::vector<SpriteArt> out;
    uint32_t seed = 7;
    // The seeds are 7 to 10 in list order, so a tile put in the middle changes the pattern of
    // those after it.
    for (const char* t : {"tile_snow", "tile_road", "tile_ice", "tile_plaza"}) out.push_back(tileSprite(t, seed++));
    for (auto& b : buildings())
        for (Layer l : {Layer::Body, Layer::Light, Layer::Snow}) out.push_back(buildingSprite(b, l));
    for (Layer l : {Layer::Body, Layer::Light, Layer::Snow}) out.push_back(boilerSprite(l));
    for (const char* kind : {"car", "truck"})
        for (int d = 1; d <= 4; ++d)
            for (bool turn : {false, true}) out.push_back(vehicleSprite(kind, d, turn));
    for (int d = 1; d <= 4; ++d)
        for (bool turn : {false, true}) out.push_back(walkerSprite(d, turn));
    out.push_back(lampSprite(false));
    out.push_back(lampSprite(true));
    for (auto& s : constructionSprites()) out.push_back(std::move(s));
    {
        // a flake with a faint blue rim, so it shows over white snow too
        Canvas cv(16, 16);
        cv.ellipse({8, 8}, 7, 7, rgb(150, 170, 205, 0.55f));
        cv.ellipse({8, 8}, 5.2f, 5.2f, rgb(255, 255, 255, 1));
        out.push_back({"flake", std::move(cv), {0.5f, 0.5f}});
    }
    out.push_back(glowSprite("steam", 40, rgb(226, 230, 238, 0.8f)));
    out.push_back(glowSprite("torch", 26, rgb(255, 170, 70, 0.9f)));
    return out;
}

SpriteArt drawHeatMarker() {
    Canvas cv(208, 104);
    const Vector2 c{104, 52};
    // 6% smaller than the cell, which leaves a gap between the markers of neighbouring cells.
    const float hw = 104 * 0.94f, hh = 52 * 0.94f;
    cv.polygon({{c.x - hw, c.y}, {c.x, c.y - hh}, {c.x + hw, c.y}, {c.x, c.y + hh}}, [&](float x, float y) {
        const float e = std::abs(x - c.x) / hw + std::abs(y - c.y) / hh;
        // Pure white, with just the alpha varying, so a colour multiplied in comes out unchanged;
        // the outer band is more solid than the middle.
        return Color{1, 1, 1, e > 0.86f ? 0.85f : 0.55f};
    });
    return {"mark_bai", std::move(cv), {0.5f, 0.5f}};
}

std::vector<SpriteArt> drawUiSprites() {
    std::vector<SpriteArt> out;
    // The corners are straight cuts of r pixels, not arcs. r must not exceed half the shorter
    // side, or the outline crosses itself.
    auto rounded = [](Canvas& cv, float x0, float y0, float x1, float y1, float r, Color col) {
        cv.polygon({{x0 + r, y0},
                    {x1 - r, y0},
                    {x1, y0 + r},
                    {x1, y1 - r},
                    {x1 - r, y1},
                    {x0 + r, y1},
                    {x0, y1 - r},
                    {x0, y0 + r}},
                   col);
    };
    {
        Canvas cv(128, 24);
        rounded(cv, 0, 0, 128, 24, 6, rgb(230, 236, 246, 0.9f));
        // Inset by 2 pixels over the light shape, which leaves a light border.
        rounded(cv, 2, 2, 126, 22, 5, rgb(26, 32, 44, 0.92f));
        out.push_back({"bar_back", std::move(cv), {0.5f, 0.5f}});
    }
    {
        Canvas cv(96, 14);
        cv.polygon({{0, 0}, {96, 0}, {96, 14}, {0, 14}}, [](float, float y) {
            return y > 8 ? rgb(255, 232, 140) : y > 3 ? rgb(250, 186, 62) : rgb(214, 128, 36);
        });
        out.push_back({"bar_fill", std::move(cv), {0.5f, 0.5f}});
    }
    {
        Canvas cv(24, 24);  // coal: black lumps
        cv.ellipse({9, 8}, 7, 6, rgb(40, 40, 46));
        cv.ellipse({16, 10}, 6, 5, rgb(58, 58, 66));
        cv.ellipse({12, 15}, 6, 5, rgb(30, 30, 34));
        cv.ellipse({10, 17}, 2, 1.5f, rgb(140, 140, 150));
        out.push_back({"icon_coal", std::move(cv), {0.5f, 0.5f}});
    }
    {
        Canvas cv(24, 24);  // wood: two logs
        for (float y : {7.0f, 15.0f}) {
            cv.polygon({{3, y - 3.5f}, {19, y - 3.5f}, {19, y + 3.5f}, {3, y + 3.5f}}, rgb(140, 88, 46));
            // The radius equals half the log's height, so the cut end closes the bar exactly.
            cv.ellipse({19, y}, 3.5f, 3.5f, rgb(214, 170, 110));
        }
        out.push_back({"icon_wood", std::move(cv), {0.5f, 0.5f}});
    }
    {
        Canvas cv(24, 24);  // food: a loaf
        cv.ellipse({12, 10}, 10, 7, rgb(200, 132, 60));
        for (float x : {7.0f, 12.0f, 17.0f}) line(cv, {x - 2, 8}, {x + 2, 14}, 1.5f, rgb(246, 210, 150));
        out.push_back({"icon_food", std::move(cv), {0.5f, 0.5f}});
    }
    {
        // frost round the screen edges, clear in the middle
        Canvas cv(256, 256);
        Rng rng(99);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const float ex = std::min(x, 255 - x) / 128.0f, ey = std::min(y, 255 - y) / 128.0f;
                // The factor 1.2 makes the frost thinner at the top and bottom than at the sides.
                const float d = std::min(ex, ey * 1.2f);
                // Reaches zero at d = 0.3125, which is 40 pixels in from the sides and about 33
                // from the top and bottom. Halfway, 20 pixels from a side, it is 0.425.
                const float a = std::clamp(1.0f - d * 3.2f, 0.0f, 1.0f) * 0.85f;
                cv.blend(x, y, rgb(226, 242, 255), a * (0.75f + 0.25f * rng.unit()));
            }
        // fern-like crystals growing in from the edges
        for (int i = 0; i < 160; ++i) {
            Vector2 a{rng.unit() * 256, rng.unit() * 256};
            const float ex = std::min(a.x, 256 - a.x), ey = std::min(a.y, 256 - a.y);
            // Start points more than 34 pixels from the nearest edge are dropped, so fewer than
            // 160 crystals may appear. A dropped one has used two random numbers, not three.
            if (std::min(ex, ey) > 34) continue;
            const float ang = rng.unit() * 6.283f;
            const Vector2 d{std::cos(ang), std::sin(ang)};
            line(cv, a, a + d * 7, 0.7f, rgb(255, 255, 255, 0.55f));
            for (float t : {2.5f, 5.0f}) {
                const Vector2 p = a + d * t;
                // The two twigs mirror each other about the stem, at roughly 58 degrees to it and
                // about 2.4 pixels long, from points 2.5 and 5 pixels along its 7.
                line(cv, p, p + Vector2{d.x * 0.5f - d.y * 0.8f, d.y * 0.5f + d.x * 0.8f} * 2.5f, 0.6f,
                     rgb(255, 255, 255, 0.45f));
                line(cv, p, p + Vector2{d.x * 0.5f + d.y * 0.8f, d.y * 0.5f - d.x * 0.8f} * 2.5f, 0.6f,
                     rgb(255, 255, 255, 0.45f));
            }
        }
        out.push_back({"frost", std::move(cv), {0.5f, 0.5f}});
    }
    {
        Canvas cv(8, 8);
        cv.polygon({{0, 0}, {8, 0}, {8, 8}, {0, 8}}, Color{1, 1, 1, 1});
        out.push_back({"white", std::move(cv), {0.5f, 0.5f}});
    }
    return out;
}

}  // namespace cityart
