// Rain on the screen glass. Passes, as ScreenRain runs them:
//   0  blurs the camera image shrunk to a third across (pass 5 blurs that
//      down): the misted glass between drops; it reads the camera image
//      itself, as a plain third-size copy of it would read
//   1  composite over the screen: drops refract the sharp image (_SrcTex),
//      the mist shows between them, wiped glass shows the scene clear;
//      _Blend mixes the result with the untouched image
//   2  this frame's wipe stroke: a soft round mark at _WipeScreenPos
//   3  adds the stroke to the wiped-area canvas (additive, so it never reads
//      the texture it writes)
//   4  lets the canvas mist over again into the second canvas, which the
//      component copies back; _WipeSize.y is how long that takes (about
//      y x 30 frames), _WipeSize.x the finger's size
//   5  the blur's second half, down the image pass 0 made
// The wipe canvases are third-size too (soft masks, filtered when read); the
// composite is compiled without WIPE while the canvas is known black.
#shader "Custom/ScreenRain"
#queue 4000
#keywords WIPE
#common
uniform vec4 _ScreenParams;
uniform vec4 _Time;
uniform float _Blend;
uniform float _MoreRainAmount;
uniform vec4 _WipeScreenPos;
uniform vec4 _WipeScreenSize;
uniform vec4 _WipeSize;
float nhHash(vec2 p) {
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}
// One layer of drops sliding down: xy the lens offset, z the drop's cover.
vec3 nhDrops(vec2 uv, float t, float scale, float amount) {
    vec2 a = vec2(1.0, 2.5);
    vec2 st = uv * scale * a;
    vec2 id = floor(st);
    vec2 f = fract(st) - 0.5;
    float n = nhHash(id);
    if (n > amount) return vec3(0.0);
    float x = (n - 0.5) * 0.6;
    float ph = t * (0.3 + n) + n * 6.2831;
    float y = 0.35 * sin(ph + 0.5 * sin(ph));
    vec2 d = (f - vec2(x, y)) / a;
    float drop = smoothstep(0.09, 0.05, length(d));
    // A thin wet trail above the drop.
    vec2 td = vec2((f.x - x) / a.x, 0.0);
    float trail = smoothstep(0.02, 0.0, abs(td.x)) * smoothstep(y, y + 0.45, f.y) * (1.0 - smoothstep(y + 0.1, 0.5, f.y));
    return vec3(-d * drop * 0.9, max(drop, trail * 0.35));
}
float nhSpecks(vec2 uv, float amount) {
    vec2 st = uv * 55.0;
    vec2 id = floor(st);
    vec2 f = fract(st) - 0.5;
    float n = nhHash(id + 7.0);
    vec2 c = vec2(nhHash(id + 1.3), nhHash(id + 2.9)) - 0.5;
    return n < 0.35 * amount ? smoothstep(0.2, 0.05, length(f - c * 0.5)) : 0.0;
}
// The blur passes' weighting along one axis (dir one texel across or down):
// the 5 x 5 texels around this one weighed by (1, 1, 4, 1, 1) / 8 along each
// axis, as nine taps 1.5 texels apart, each filtered between its texels,
// would weigh them. A texel is one of the image at the target's size as a
// plain filtered copy would make it: the source read at that texel's centre.
// With a source of the target's size that is the texel itself, so the same
// pass blurs the copy or reads the camera image straight, and both give the
// same picture.
vec3 nhTexel(sampler2D image, vec2 t) {
    t = clamp(t, vec2(0.0), _ScreenParams.xy - 1.0);
    return texture(image, (t + 0.5) / _ScreenParams.xy).rgb;
}
vec3 nhBlur5(sampler2D image, vec2 at, vec2 dir) {
    return (nhTexel(image, at - dir * 2.0) + nhTexel(image, at - dir) + nhTexel(image, at + dir) +
            nhTexel(image, at + dir * 2.0)) * 0.125 + nhTexel(image, at) * 0.5;
}
#pass blur
#vertex
uniform mat4 nh_MatrixVP;
layout(location = 0) in vec3 nh_Position;
layout(location = 2) in vec2 nh_UV0;
out vec2 v_uv;
void main() {
    gl_Position = nh_MatrixVP * vec4(nh_Position, 1.0);
    v_uv = nh_UV0;
}
#fragment
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() {
    fragColor = vec4(nhBlur5(_MainTex, floor(gl_FragCoord.xy), vec2(1.0, 0.0)), 1.0);
}
#pass composite
#vertex
uniform mat4 nh_MatrixVP;
layout(location = 0) in vec3 nh_Position;
layout(location = 2) in vec2 nh_UV0;
out vec2 v_uv;
void main() {
    gl_Position = nh_MatrixVP * vec4(nh_Position, 1.0);
    v_uv = nh_UV0;
}
#fragment
uniform sampler2D _MainTex;
uniform sampler2D _SrcTex;
uniform sampler2D _WipeCanvasTex;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    float aspect = _ScreenParams.x / max(_ScreenParams.y, 1.0);
    vec2 uv = vec2(v_uv.x * aspect, v_uv.y);
    float amount = clamp(_MoreRainAmount, 0.0, 2.0);
    float t = _Time.y;
    vec3 l1 = nhDrops(uv, t, 6.0, 0.45 * amount);
    vec3 l2 = nhDrops(uv * 1.7 + 3.1, t * 1.3, 6.0, 0.35 * amount);
    float specks = nhSpecks(uv, amount);
    vec2 offset = (l1.xy + l2.xy) * 0.12;
    float clearGlass = clamp(l1.z + l2.z + specks * 0.6, 0.0, 1.0);
#ifdef WIPE
    float wiped = texture(_WipeCanvasTex, v_uv).r;
    clearGlass = max(clearGlass, wiped);
    offset *= 1.0 - wiped;
#endif
    vec3 src = texture(_SrcTex, v_uv).rgb;
    vec3 refracted = texture(_SrcTex, clamp(v_uv + offset, 0.0, 1.0)).rgb;
    // Misted glass: the blurred scene, paler and colder.
    vec3 mist = mix(texture(_MainTex, v_uv).rgb, vec3(0.72, 0.78, 0.86), 0.28);
    vec3 rainy = mix(mist, refracted, clearGlass);
    rainy += vec3(0.10) * smoothstep(0.5, 1.0, l1.z + l2.z) * (1.0 - clearGlass * 0.5);
    fragColor = vec4(mix(src, rainy, clamp(_Blend, 0.0, 1.0)), 1.0);
}
#pass wipe-stroke
#vertex
uniform mat4 nh_MatrixVP;
layout(location = 0) in vec3 nh_Position;
layout(location = 2) in vec2 nh_UV0;
out vec2 v_uv;
void main() {
    gl_Position = nh_MatrixVP * vec4(nh_Position, 1.0);
    v_uv = nh_UV0;
}
#fragment
in vec2 v_uv;
out vec4 fragColor;
void main() {
    vec2 px = v_uv * _WipeScreenSize.xy;
    float radius = max(_WipeSize.x, 0.0) * 0.1 * min(_WipeScreenSize.x, _WipeScreenSize.y);
    float d = length(px - _WipeScreenPos.xy);
    float m = radius > 0.0 ? 1.0 - smoothstep(radius * 0.6, radius, d) : 0.0;
    fragColor = vec4(m, m, m, 1.0);
}
#pass wipe-add
#blend One One
#vertex
uniform mat4 nh_MatrixVP;
layout(location = 0) in vec3 nh_Position;
layout(location = 2) in vec2 nh_UV0;
out vec2 v_uv;
void main() {
    gl_Position = nh_MatrixVP * vec4(nh_Position, 1.0);
    v_uv = nh_UV0;
}
#fragment
uniform sampler2D _WipeTex;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    float m = texture(_WipeTex, v_uv).r;
    fragColor = vec4(m, m, m, 0.0);
}
#pass wipe-mist
#vertex
uniform mat4 nh_MatrixVP;
layout(location = 0) in vec3 nh_Position;
layout(location = 2) in vec2 nh_UV0;
out vec2 v_uv;
void main() {
    gl_Position = nh_MatrixVP * vec4(nh_Position, 1.0);
    v_uv = nh_UV0;
}
#fragment
uniform sampler2D _WipeCanvasTex;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    // At least one 8-bit step per frame, or the mist would never return.
    float step = max(1.0 / (max(_WipeSize.y, 0.01) * 30.0), 1.0 / 255.0);
    float m = max(texture(_WipeCanvasTex, v_uv).r - step, 0.0);
    fragColor = vec4(m, m, m, 1.0);
}
#pass blur-down
#vertex
uniform mat4 nh_MatrixVP;
layout(location = 0) in vec3 nh_Position;
layout(location = 2) in vec2 nh_UV0;
out vec2 v_uv;
void main() {
    gl_Position = nh_MatrixVP * vec4(nh_Position, 1.0);
    v_uv = nh_UV0;
}
#fragment
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() {
    fragColor = vec4(nhBlur5(_MainTex, floor(gl_FragCoord.xy), vec2(0.0, 1.0)), 1.0);
}
